// How the Linux flash loader reads stm32flash's report, from output lines as stm32flash 0.7 prints
// them.
#include "Stm32FlashOutput.h"

#include <QTest>

// Each slot hands fixed lines to one of ConnectedChip, ConnectionFailureLine, DownloadVerdict and
// OutputLines and compares the answer, so no stm32flash process, port or event loop is needed. A
// slot ending in _data fills a table, and Qt runs the slot of the same name without that ending
// once per row.
class TestStm32FlashOutput : public QObject
{
    Q_OBJECT

private slots:
    void findsTheConnectedChip()
    {
        // The "Device ID" line yields both values: 0x0417 is read as hexadecimal, and the
        // description is the text between the parentheses, without them.
        const auto chip =
            ConnectedChip({"stm32flash 0.7", "Interface serial_posix: 115200 8E1", "Version      : 0x31",
                           "Device ID    : 0x0417 (STM32L05xxx/06xxx)", "- RAM        : Up to 8KiB"});
        // QVERIFY leaves the slot when it fails, so the optional is not dereferenced without a
        // chip.
        QVERIFY(chip);
        QCOMPARE(chip->productId, quint16(0x417));
        QCOMPARE(chip->description, QStringLiteral("STM32L05xxx/06xxx"));
        QVERIFY(!ConnectedChip({"Failed to init device, timeout."}));
    }

    void connectionFailures_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("line");
        QTest::newRow("port") << QStringList{"Failed to set terminal flags",
                                             "Cannot handle device \"/dev/x\"", "Failed to open port: /dev/x"}
                              << "Cannot open the com port /dev/x: stm32flash cannot use it";
        QTest::newRow("silence")
            << QStringList{"Interface serial_posix: 115200 8E1", "Failed to init device, timeout."}
            << "No response from the target on /dev/x: no boot loader answered the sync byte";
        QTest::newRow("unknown chip")
            << QStringList{"Device ID    : 0x0999", "Unknown/unsupported device (Device ID: 0x999)"}
            << "Unrecognized device... stm32flash does not know the chip that answered "
               "(Unknown/unsupported device (Device ID: 0x999))";
        // No timeout is reported here, unlike in the row "silence", so the general advice is
        // expected; it quotes the last line of the output, not the first.
        QTest::newRow("broken dialogue")
            << QStringList{"Failed to read ACK byte", "Failed to init device."}
            << "Please, reset your device then restart upgrade (stm32flash: Failed to "
               "init device.)";
    }
    void connectionFailures()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, line);
        // The rows spell out "/dev/x" in their expected texts, so the port passed here has to stay
        // the same.
        QCOMPARE(ConnectionFailureLine(lines, "/dev/x"), line);
    }

    void downloadVerdicts_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<quint32>("runFrom"); // 0: no run asked for
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("line");
        const QStringList written = {"Wrote and verified address 0x08000100 (50.00%)",
                                     "Wrote and verified address 0x08000200 (100.00%) Done."};
        // The + binds tighter than <<, so the lists are joined before they enter the row.
        // QTestData checks each value's type against its column, which is why the run address
        // needs its u suffix and the exit code has none.
        QTest::newRow("started") << written + QStringList{"Starting execution at address 0x08000000... done."}
                                 << 0 << 0x08000000u << true << "Your code is running... from 0x08000000";
        // stm32flash ends with 0 even then.
        QTest::newRow("run refused") << written +
                                            QStringList{"Starting execution at address 0x00008000... failed."}
                                     << 0 << 0x8000u << false
                                     << "The new firmware is written and verified, but not started: the "
                                        "target refused to run it from 0x00008000; power-cycle the module, "
                                        "or use run address 08000000";
        // The same written lines without any "Starting execution" line count as success only
        // because no run was asked for.
        QTest::newRow("not asked to run")
            << written << 0 << 0u << true
            << "The new firmware is written; the target stays in its boot loader";
        QTest::newRow("erase") << QStringList{"Erasing memory",
                                              "Mass erase failed. Try specifying the number",
                                              "Failed to erase memory"}
                               << 1 << 0x08000000u << false
                               << "Erasing failed: The flash may be read protected";
        QTest::newRow("write") << QStringList{"Failed to write memory at address 0x08000300"} << 1
                               << 0x08000000u << false
                               << "Writing failed at 0x08000300: some pages may be write protected";
        // The line holds three hexadecimal numbers; the verdict names the first one, the address,
        // and not the expected or the found byte.
        QTest::newRow("verify")
            << QStringList{"Failed to verify at address 0x08000304, expected 0x01 and found 0x00"} << 1
            << 0x08000000u << false << "Verification failed at 0x08000304: some pages may be write protected";
        // stm32flash itself suggests write protection here, but a failed read is to be reported as
        // read protection.
        QTest::newRow("read back")
            << QStringList{"Failed to read memory at address 0x08000300, target write-protected?"} << 1
            << 0x08000000u << false << "Reading back failed at 0x08000300: The flash may be read protected";
        // mid(0, 1) keeps just the 50% line, so the download breaks off half way. The NACK line
        // names no step or address, so it is quoted in the general advice.
        QTest::newRow("line lost")
            << written.mid(0, 1) + QStringList{"Got NACK from device on command 0x31"} << 1 << 0x08000000u
            << false
            << "Please, reset your device then restart upgrade (stm32flash: Got NACK from "
               "device on command 0x31)";
    }
    void downloadVerdicts()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, exitCode);
        QFETCH(quint32, runFrom);
        QFETCH(bool, success);
        QFETCH(QString, line);
        // A 0 in the table becomes an empty optional, so these rows cannot express a run from
        // address 0. The last argument is the same address that the row "run refused" expects in
        // its advice.
        const TrDownloadVerdict verdict = DownloadVerdict(
            lines, exitCode, true, runFrom ? std::optional<quint32>(runFrom) : std::nullopt, 0x08000000);
        QCOMPARE(verdict.line, line);
        QCOMPARE(verdict.success, success);
    }

    void progressRewrittenInPlaceMakesLines()
    {
        // Both \n and \r end a line, and the blank before a \r is trimmed. The pairs "\n\r" and
        // "\n\n" must leave no empty entries, so three lines remain.
        QCOMPARE(OutputLines("Erasing memory\n\rWrote address 0x08000100 (50.00%) \rWrote address 0x08000200 "
                             "(100.00%) Done.\n\n"),
                 QStringList({"Erasing memory", "Wrote address 0x08000100 (50.00%)",
                              "Wrote address 0x08000200 (100.00%) Done."}));
    }
};

QTEST_APPLESS_MAIN(TestStm32FlashOutput)
#include "tst_Stm32FlashOutput.moc"
