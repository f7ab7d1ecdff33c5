// Readying a network module for AT text: only the handshake's "+OK", or a whole AT answer to
// "+++" from a port that takes AT text directly, makes it ready; any other text proves nothing.
#include "uDevice.h"
#include "uNetworkPanelRun.h"
#include "uUdpTrx.h"

#include <QtTest>
#include <optional>

class TestNetworkPanelRun : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheModulesProofReadiesIt()
    {
        struct TCase
        {
            const char* name;
            QStringList answers;
            bool ready;
        };
        const QList<TCase> cases = {
            {"handshake", {"a", "+OK"}, true},
            {"AT port refusing the escape", {"\r\nERR:-1\r\n"}, true},
            {"stray text", {"hello"}, false},
            {"an unfinished reply", {"\r\n+VER:V1.0.2\r\n"}, false},
            {"a then stray text", {"a", "\r\n"}, false},
            {"silent", {}, false},
        };
        TUdpTrx trx;
        TNetworkPanelRun run(trx);
        QList<std::optional<bool>> results(cases.size());
        QList<TDevice*> devices;
        for (int i = 0; i < cases.size(); ++i) {
            TDevice* device = trx.Devices().Add();
            devices << device;
            run.Prepare(device, [&results, i](THandshakeEnd AEnd) { results[i] = TakesAtText(AEnd); });
            for (const QString& answer : cases[i].answers)
                run.TextArrived(device, answer);
        }
        // A module that proved it takes AT text is ready at once; the rest wait for their proof.
        for (int i = 0; i < cases.size(); ++i)
            QVERIFY2(!cases[i].ready || results[i] == true, cases[i].name);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(results.begin(), results.end(), [](auto r) { return r.has_value(); }), 6000);
        for (int i = 0; i < cases.size(); ++i)
            QVERIFY2(*results[i] == cases[i].ready, cases[i].name);
        // A late "+OK" after the failure changes nothing.
        run.TextArrived(devices[2], "+OK");
        QCOMPARE(*results[2], false);
    }
};

QTEST_GUILESS_MAIN(TestNetworkPanelRun)
#include "tst_networkpanelrun.moc"
