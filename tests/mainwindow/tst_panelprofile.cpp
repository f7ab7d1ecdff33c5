// Profiles in the panel: a profile shows as the first module of a batch would get it, a bad one
// shows nothing and says why, and the panel saves only values every word takes.
#include "uPanelProfile.h"

#include <QTemporaryDir>
#include <QtTest>

// Writes small profile files into a temporary folder, reads them back as the panel would, and
// checks the values shown or the problems told. The last test needs no file and checks values on
// their way from the panel into a profile.
class TestPanelProfile : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and removed with its contents at the end, so each file needs a name of
    // its own.
    QTemporaryDir folder;

    // The file is closed on return, so its bytes are written out before the caller reads the path.
    QString Write(const QString& AsName, const QByteArray& AText)
    {
        const QString path = folder.filePath(AsName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(AText) != AText.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void aProfileShowsAsTheFirstModuleGetsIt()
    {
        TParamValues shown;
        const QStringList problems =
            ProfileForPanel(Write("good.profile", "# batch\nch=5\nADDR={n+100}\n"), shown);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // The word is put in capitals, and {n+100} gives 100 because n is 0 for the first module.
        const TParamValues expected = {{"CH", "5"}, {"ADDR", "100"}};
        QCOMPARE(shown, expected);
    }

    void aBadProfileShowsNothingAndSaysWhy()
    {
        TParamValues shown;
        QStringList problems = ProfileForPanel(Write("bad.profile", "CH=5\nnot a line\n"), shown);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith("line 2"), qPrintable(problems.first()));
        QVERIFY(shown.isEmpty());

        problems = ProfileForPanel(folder.filePath("missing.profile"), shown);
        QVERIFY(!problems.isEmpty());
        QVERIFY(shown.isEmpty());
    }

    void thePanelSavesOnlyValuesEveryWordTakes()
    {
        QVERIFY(ProfileSaveProblems({{"CH", "5"}, {"ADDR", "100"}}).isEmpty());
        // Only CH is refused, so there is one problem, and it starts with the word it belongs to.
        const QStringList problems = ProfileSaveProblems({{"CH", "500"}, {"ADDR", "100"}});
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().startsWith("CH: "), qPrintable(problems.first()));
        QCOMPARE(ProfileSaveProblems({}), QStringList{"The panel shows no value to save"});
        QCOMPARE(ProblemList({"one", "two"}), QString("• one\n• two"));
    }
};

QTEST_GUILESS_MAIN(TestPanelProfile)
#include "tst_panelprofile.moc"
