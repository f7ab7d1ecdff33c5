// Every text the program declares has its Chinese, every Chinese text belongs to a declared text,
// and no text is declared where the language file cannot see it.
#include "uChineseTexts.h"
#include "uTextCatalogue.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// Two tests join the compiled-in tables of declared and Chinese texts by name; the other two read
// the source files under TARVO_SOURCE_DIR, so they need the source tree at run time.
class TestTexts : public QObject
{
    Q_OBJECT

    static QSet<QString> DeclaredNames()
    {
        // A set folds equal names together, so its size counts names, not declarations.
        QSet<QString> names;
        for (const TResString& text : DeclaredTexts())
            names.insert(QString::fromUtf8(text.name));
        return names;
    }

    static QString SourcePath(const QString& APath) { return QStringLiteral(TARVO_SOURCE_DIR "/") + APath; }

    // A file that cannot be opened reads as empty; the catalogue test checks for that before it
    // searches.
    static QString ReadSource(const QString& APath)
    {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void everyDeclaredTextHasItsChinese()
    {
        QHash<QString, QString> chinese;
        for (const TChineseText& text : ChineseTexts())
            chinese.insert(QString::fromUtf8(text.name), QString::fromUtf8(text.chinese));
        QStringList missing;
        // value() gives an empty string for an unknown name, so a missing entry and an empty
        // Chinese text are both reported.
        for (const TResString& text : DeclaredTexts())
            if (chinese.value(QString::fromUtf8(text.name)).isEmpty())
                missing << QString::fromUtf8(text.name);
        QVERIFY2(missing.isEmpty(),
                 qPrintable("no Chinese text in uChineseTexts.cpp: " + missing.join(", ")));
    }

    void everyChineseTextBelongsToOneDeclaredText()
    {
        const QSet<QString> declared = DeclaredNames();
        QSet<QString> seen;
        QStringList unused, twice;
        for (const TChineseText& text : ChineseTexts()) {
            const QString name = QString::fromUtf8(text.name);
            if (!declared.contains(name))
                unused << name;
            if (seen.contains(name))
                twice << name;
            seen.insert(name);
        }
        QVERIFY2(unused.isEmpty(), qPrintable("Chinese text of no declared text: " + unused.join(", ")));
        QVERIFY2(twice.isEmpty(), qPrintable("Chinese text given twice: " + twice.join(", ")));
        // Once no name is unused, the names seen are a subset of those declared, so equal sizes
        // mean that none is left out.
        QCOMPARE(int(seen.size()), int(declared.size()));
    }

    // A text declared anywhere else, or without TARVO_TEXT, would be shown but missing from the
    // language file.
    void textsAreDeclaredInTheTextsFolderOnly()
    {
        const QRegularExpression listed(QStringLiteral(R"(\bTARVO_(NAMED_)?TEXT\(\w)"));
        // Matches a definition with braces, such as "TResString sName{" or "TResString sName = {",
        // but not a reference such as "const TResString& text".
        const QRegularExpression unlisted(QStringLiteral(R"(\bTResString\s+\w+\s*(\{|=\s*\{))"));
        QStringList wrong;
        for (const QString& folder : {QStringLiteral("src"), QStringLiteral("plugins")}) {
            QDirIterator files(SourcePath(folder), {"*.h", "*.cpp"}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                if (path.endsWith("/src/language/uResString.h"))
                    continue;
                const QString source = ReadSource(path);
                // A bare definition is wrong in any folder, the texts folder included; the macro
                // is wrong just outside that folder.
                if (source.contains(unlisted) ||
                    (!path.contains("/src/language/texts/") && source.contains(listed)))
                    wrong << path;
            }
        }
        QVERIFY2(
            wrong.isEmpty(),
            qPrintable("texts declared but not with TARVO_TEXT in src/language/texts: " + wrong.join(", ")));
    }

    void theCatalogueIncludesEveryHeaderOfTexts()
    {
        const QString catalogue = ReadSource(SourcePath("src/language/uTextCatalogue.cpp"));
        QVERIFY(!catalogue.isEmpty());
        const QStringList headers = QDir(SourcePath("src/language/texts")).entryList({"*.h"}, QDir::Files);
        // Without this check a wrong or empty folder would let the loop below pass with nothing
        // compared.
        QVERIFY(!headers.isEmpty());
        // The catalogue must name the header in quotes and without a folder; entryList does not
        // look into subfolders.
        for (const QString& header : headers)
            QVERIFY2(catalogue.contains("#include \"" + header + "\""), qPrintable(header));
    }
};

QTEST_APPLESS_MAIN(TestTexts)
#include "tst_texts.moc"
