// The read transfer without sockets: blocks, the final block, time-outs, options and windows.
#include "uTftpTransfer.h"

#include <QBuffer>
#include <QtTest>

namespace {

using TDatagrams = TTftpTransfer::TDatagrams;

// The i / 251 term shifts the sequence, which would otherwise repeat every 256 bytes and make all
// 512-byte blocks alike. Here block 1 starts with 0 and block 2 with 3584 + 2, which is 2 as a
// byte, so swapped or repeated blocks show up. The same size gives the same bytes, so a test may
// call it again for the expected data.
QByteArray Pattern(int ASize)
{
    QByteArray data(ASize, Qt::Uninitialized);
    for (int i = 0; i < ASize; ++i)
        data[i] = char(i * 7 + i / 251);
    return data;
}

// Builds the request as if already parsed. The file name has no bearing on the content, which
// comes from the source given to the transfer.
TTftpRequest Rrq(const TTftpOptions& AOptions = {})
{
    return TTftpRequest{opRrq, QStringLiteral("fw.bin"), QStringLiteral("octet"), AOptions};
}

QByteArray Data(quint16 ABlock, const QByteArray& APayload)
{
    return TftpDataPacket(ABlock, APayload);
}

// Block numbers of DATA datagrams.
QList<int> Blocks(const TDatagrams& ADatagrams)
{
    QList<int> blocks;
    // Anything but DATA becomes -1, so an OACK or an ERROR can't pass for an expected block
    // number.
    for (const QByteArray& datagram : ADatagrams)
        blocks << (TftpOpcode(datagram) == opData ? int(TftpBlock(datagram)) : -1);
    return blocks;
}

// Drives a transfer like a well-behaved client: acknowledges the last block of each window.
QByteArray Fetch(TTftpTransfer& ATransfer, TDatagrams AFirst)
{
    // AFirst must hold DATA datagrams. When options were agreed, the caller first acknowledges the
    // OACK with block 0 and passes on what that returns.
    QByteArray received;
    TDatagrams sent = std::move(AFirst);
    // An empty answer ends the loop: the transfer has nothing more to send once its final block is
    // acknowledged.
    while (!sent.empty()) {
        // The first four bytes are the header, two of opcode and two of block number.
        for (const QByteArray& datagram : sent)
            received += datagram.mid(4);
        sent = ATransfer.Receive(TftpAckPacket(TftpBlock(sent.back())));
    }
    return received;
}

} // namespace

// The test plays both the client and the clock: Receive() hands in a datagram, Expire() stands for
// a time-out, and each returns what should go out next, where an empty list means silence. All
// tests share source, so each calls serve() before it builds its transfer.
class TestTftpTransfer : public QObject
{
    Q_OBJECT

    QBuffer source;

    void serve(const QByteArray& AData)
    {
        // QBuffer ignores setData() while it is open, so the buffer from the test before must be
        // closed first. Opening puts the position back to 0, so a seek belongs after this call.
        source.close();
        source.setData(AData);
        source.open(QIODevice::ReadOnly);
    }

private slots:
    void plainReadServesBlocksAndAShortLastOne_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("lastSizes");
        QTest::newRow("1028 bytes: 512, 512, 4") << 1028 << QList<int>{512, 512, 4};
        // Only a block shorter than 512 bytes tells the client that the file is over. 1024 bytes
        // fill two blocks exactly, so an empty third one has to follow.
        QTest::newRow("1024 bytes end in an empty block") << 1024 << QList<int>{512, 512, 0};
        QTest::newRow("empty file: one empty block") << 0 << QList<int>{0};
        QTest::newRow("one short block") << 100 << QList<int>{100};
    }
    void plainReadServesBlocksAndAShortLastOne()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, lastSizes);
        serve(Pattern(size));
        TTftpTransfer transfer(source, Rrq());
        QList<int> sizes;
        TDatagrams sent = transfer.Start();
        for (quint16 expected = 1; !sent.empty(); ++expected) {
            // Without a window option, a single block is in flight at a time.
            QCOMPARE(sent.size(), size_t(1));
            QCOMPARE(TftpOpcode(sent[0]), quint16(opData));
            QCOMPARE(TftpBlock(sent[0]), expected);
            sizes << int(sent[0].size() - 4);
            // Sending the last block doesn't finish the transfer; its acknowledgement does, so
            // this must hold for each block, the final one included.
            QVERIFY(!transfer.Finished());
            sent = transfer.Receive(TftpAckPacket(expected));
        }
        QCOMPARE(sizes, lastSizes);
        QVERIFY(transfer.Succeeded());
        QVERIFY(transfer.AgreedOptions().isEmpty());
    }

    void contentArrivesWholeAcrossBlockNumberWrap()
    {
        // 8-byte blocks make 65,536 blocks cheap: block 65,536 goes out as number 0.
        const QByteArray data = Pattern(8 * 65540);
        // The 524,320 bytes make 65,540 full blocks and an empty one to end with. Past block
        // 65,536 the numbers begin again, so that last block, the 65,541st, carries number 5.
        serve(data);
        TTftpTransfer transfer(source, Rrq({{"blksize", "8"}}));
        const TDatagrams oack = transfer.Start();
        QCOMPARE(TftpOpcode(oack.at(0)), quint16(opOack));
        // This acknowledgement of 0 answers the OACK. Fetch() sends the same number again after
        // the wrap, where it must count as block 65,536 and bring the next block.
        QCOMPARE(Fetch(transfer, transfer.Receive(TftpAckPacket(0))), data);
        QVERIFY(transfer.Succeeded());
    }

    void unansweredBlockIsResentThenTheTransferFails()
    {
        serve(Pattern(600));
        TTftpLimits limits;
        limits.MaxRetransmits = 3;
        TTftpTransfer transfer(source, Rrq(), limits);
        const QByteArray first = transfer.Start().at(0);
        // MaxRetransmits counts the resends and not the first sending, so block 1 goes out four
        // times in all, byte for byte the same.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(transfer.Expire(), TDatagrams{first});
        QVERIFY(!transfer.Finished());
        // The fourth time-out gives up and sends nothing, not even an error datagram.
        QCOMPARE(transfer.Expire(), TDatagrams{});
        QVERIFY(transfer.Finished());
        QVERIFY(!transfer.Succeeded());
        QCOMPARE(transfer.FailureText(), QStringLiteral("timed out"));
    }

    void answeredBlockRestartsTheRetryCount()
    {
        serve(Pattern(2000));
        TTftpLimits limits;
        limits.MaxRetransmits = 1;
        TTftpTransfer transfer(source, Rrq(), limits);
        transfer.Start();
        // This uses up the only resend allowed for block 1.
        QCOMPARE(Blocks(transfer.Expire()), QList<int>{1});
        QCOMPARE(Blocks(transfer.Receive(TftpAckPacket(1))), QList<int>{2});
        // Block 2 may be resent as well because the acknowledgement of block 1 cleared the count.
        // Had it carried over, this time-out would have ended the transfer.
        QCOMPARE(Blocks(transfer.Expire()), QList<int>{2});
        QVERIFY(!transfer.Finished());
    }

    void lateDuplicateAckIsNotAnswered()
    {
        // Answering it would send every later block twice (RFC 1123, "Sorcerer's Apprentice").
        serve(Pattern(2000));
        TTftpTransfer transfer(source, Rrq());
        transfer.Start();
        QCOMPARE(Blocks(transfer.Receive(TftpAckPacket(1))), QList<int>{2});
        QCOMPARE(transfer.Receive(TftpAckPacket(1)), TDatagrams{});
        // Block 7 has not been sent yet. Such a number is ignored like the duplicate, and the
        // transfer still takes the right acknowledgement afterwards.
        QCOMPARE(transfer.Receive(TftpAckPacket(7)), TDatagrams{});
        QCOMPARE(Blocks(transfer.Receive(TftpAckPacket(2))), QList<int>{3});
    }

    void clientErrorOrStrangeDatagramEndsTheTransfer_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("answered");
        // An ERROR ends the exchange by itself and gets no reply; the other rows are answered with
        // one.
        QTest::newRow("client error") << TftpErrorPacket(ecNotDefined, "disk full") << false;
        QTest::newRow("data from the client") << Data(1, "x") << true;
        QTest::newRow("a write request") << TftpRequestPacket(opWrq, "x", "octet") << true;
        // This is the opcode of an acknowledgement with its block number cut off. The length is
        // given because the leading NUL would otherwise end the string.
        QTest::newRow("two bytes") << QByteArray("\0\4", 2) << true;
    }
    void clientErrorOrStrangeDatagramEndsTheTransfer()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, answered);
        serve(Pattern(2000));
        TTftpTransfer transfer(source, Rrq());
        transfer.Start();
        const TDatagrams reply = transfer.Receive(datagram);
        QVERIFY(transfer.Finished());
        QVERIFY(!transfer.Succeeded());
        QCOMPARE(reply.size(), size_t(answered ? 1 : 0));
        // Only an answered row has a reply[0] to parse.
        if (answered)
            QCOMPARE(ParseTftpError(reply[0]).first, quint16(ecIllegalOperation));
    }

    void optionsAreAcknowledgedBeforeData()
    {
        const QByteArray data = Pattern(5000);
        serve(data);
        TTftpTransfer transfer(source, Rrq({{"blksize", "1024"},
                                            {"tsize", "0"},
                                            {"timeout", "3"},
                                            {"windowsize", "4"},
                                            {"colour", "blue"}}));
        const TDatagrams first = transfer.Start();
        QCOMPARE(first.size(), size_t(1));
        // The unknown "colour" is left out of the answer without spoiling the others. The client's
        // tsize of 0 is a question, answered with the 5000 bytes to be sent.
        const TTftpOptions expected{
            {"blksize", "1024"}, {"tsize", "5000"}, {"timeout", "3"}, {"windowsize", "4"}};
        QCOMPARE(ParseTftpOack(first[0]), expected);
        QCOMPARE(transfer.TimeoutMs(), 3000);
        // The OACK is what a time-out repeats until the client acknowledges block 0.
        QCOMPARE(transfer.Expire(), first);
        QCOMPARE(Blocks(transfer.Receive(TftpAckPacket(0))), (QList<int>{1, 2, 3, 4}));
        // The client missed block 3: the window restarts after the last block it has.
        QCOMPARE(Blocks(transfer.Receive(TftpAckPacket(2))), (QList<int>{3, 4, 5}));
        // A time-out repeats everything after the last acknowledged block, here 2, and not just
        // the newest datagram.
        QCOMPARE(Blocks(transfer.Expire()), (QList<int>{3, 4, 5}));
        QVERIFY(!transfer.Finished());
        // 5000 bytes are four blocks of 1024 and one of 904, so block 5 is the last and its
        // acknowledgement completes the transfer.
        QCOMPARE(transfer.Receive(TftpAckPacket(5)), TDatagrams{});
        QVERIFY(transfer.Succeeded());
    }

    void windowAskedForAgainCountsAsAResend()
    {
        serve(Pattern(5000));
        TTftpLimits limits;
        // Both ways of resending draw on this allowance of two: the repeated acknowledgement of
        // block 0 takes one and the time-out the other.
        limits.MaxRetransmits = 2;
        TTftpTransfer transfer(source, Rrq({{"windowsize", "4"}}), limits);
        transfer.Start();
        QCOMPARE(Blocks(transfer.Receive(TftpAckPacket(0))), (QList<int>{1, 2, 3, 4}));
        // With a window, repeating the last acknowledgement means that the client missed the block
        // after it, so the window goes out again. In the plain transfer of
        // lateDuplicateAckIsNotAnswered() the same repeat is met with silence.
        QCOMPARE(Blocks(transfer.Receive(TftpAckPacket(0))), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(Blocks(transfer.Expire()), (QList<int>{1, 2, 3, 4}));
        // Asking once more than a time-out may resend ends the transfer, with a word to the client.
        const TDatagrams last = transfer.Receive(TftpAckPacket(0));
        QCOMPARE(last.size(), size_t(1));
        QCOMPARE(ParseTftpError(last[0]).first, quint16(ecNotDefined));
        QVERIFY(transfer.Finished());
        QVERIFY(!transfer.Succeeded());
    }

    void windowedTransferCarriesTheWholeFile()
    {
        // This is 281,873 bytes, or 192 full blocks and a short one of 17. With 64 blocks to a
        // window, the last window holds that short block alone.
        const QByteArray data = Pattern(64 * 1468 * 3 + 17);
        serve(data);
        TTftpTransfer transfer(source, Rrq({{"blksize", "1468"}, {"windowsize", "64"}}));
        transfer.Start();
        QCOMPARE(Fetch(transfer, transfer.Receive(TftpAckPacket(0))), data);
        QVERIFY(transfer.Succeeded());
    }

    void unusableOptionsLeavePlainTftp_data()
    {
        QTest::addColumn<TTftpOptions>("options");
        // Block sizes from 8 to 65464 are valid, and this row and the next lie one step outside.
        // Such a value is dropped, not moved to the nearest limit.
        QTest::newRow("block size below 8") << TTftpOptions{{"blksize", "7"}};
        QTest::newRow("block size above 65464") << TTftpOptions{{"blksize", "65465"}};
        QTest::newRow("window of 0") << TTftpOptions{{"windowsize", "0"}};
        QTest::newRow("time-out of 0 s") << TTftpOptions{{"timeout", "0"}};
        QTest::newRow("time-out not a number") << TTftpOptions{{"timeout", "soon"}};
        // A client that may wait long would hold its transfer for minutes without a word.
        QTest::newRow("time-out of 255 s") << TTftpOptions{{"timeout", "255"}};
        QTest::newRow("unknown option") << TTftpOptions{{"multicast", ""}};
    }
    void unusableOptionsLeavePlainTftp()
    {
        QFETCH(TTftpOptions, options);
        serve(Pattern(600));
        TTftpTransfer transfer(source, Rrq(options));
        const TDatagrams first = transfer.Start();
        // The first datagram is DATA and not an OACK: with no option accepted there is nothing to
        // acknowledge, and the transfer starts at once with 512-byte blocks.
        QCOMPARE(Blocks(first), QList<int>{1});
        QCOMPARE(first[0].size(), 4 + 512);
    }

    void serverLowersWindowAndBlockSizeToItsLimits()
    {
        serve(Pattern(100));
        TTftpLimits limits;
        limits.MaxWindowSize = 8;
        limits.MaxBlockSize = 1468;
        TTftpTransfer transfer(source, Rrq({{"windowsize", "500"}, {"blksize", "9000"}}), limits);
        // Both requests are valid but above this server's limits, so they are answered with the
        // lower values instead of being dropped.
        QCOMPARE(ParseTftpOack(transfer.Start().at(0)),
                 (TTftpOptions{{"windowsize", "8"}, {"blksize", "1468"}}));
    }

    void windowOfLargeBlocksIsKeptWithinItsBytes()
    {
        // Four megabytes in flight for one request would let a few requests grow the server without end.
        const QByteArray data = Pattern(300 * 1000);
        serve(data);
        TTftpTransfer transfer(source, Rrq({{"windowsize", "64"}, {"blksize", "65464"}}));
        // The client asks for 64 blocks of 65,464 bytes, about 4.2 million bytes in flight. The
        // block size is kept and the window gives way: two blocks make 130,928 bytes.
        QCOMPARE(ParseTftpOack(transfer.Start().at(0)),
                 (TTftpOptions{{"windowsize", "2"}, {"blksize", "65464"}}));
        const TDatagrams window = transfer.Receive(TftpAckPacket(0));
        QCOMPARE(Blocks(window), (QList<int>{1, 2}));
        // The first window has already been taken from the transfer, so it is passed on to Fetch()
        // instead of being asked for again.
        QCOMPARE(Fetch(transfer, window), data);
    }

    void sizeIsCountedFromTheSourcePosition()
    {
        // The upgrade serves its file from byte 4 on; tsize must say what is actually sent.
        serve(Pattern(1028));
        // The seek must come after serve(), which opens the buffer at position 0. That leaves 1028
        // - 4 = 1024 bytes to send.
        source.seek(4);
        TTftpTransfer transfer(source, Rrq({{"tsize", "0"}}));
        QCOMPARE(ParseTftpOack(transfer.Start().at(0)), (TTftpOptions{{"tsize", "1024"}}));
        QCOMPARE(Fetch(transfer, transfer.Receive(TftpAckPacket(0))), Pattern(1028).mid(4));
    }

    void requestParsing_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("valid");
        // Lengths are spelled out because the datagrams contain NULs, at which QByteArray would
        // stop counting.
        QTest::newRow("read, octet") << QByteArray("\0\1fw.bin\0octet\0", 15) << true;
        // The literal is split before 1024 because "\01024" would be read as the octal escape \010
        // followed by "24".
        QTest::newRow("write, with an option") << QByteArray("\0\2a\0OCTET\0blksize\0"
                                                             "1024\0",
                                                             23)
                                               << true;
        // The count of 14 ends right after "octet", so the mode has no terminator within the
        // datagram.
        QTest::newRow("mode without its NUL") << QByteArray("\0\1fw.bin\0octet", 14) << false;
        QTest::newRow("no mode") << QByteArray("\0\1fw.bin\0", 9) << false;
        QTest::newRow("empty file name") << QByteArray("\0\1\0octet\0", 9) << false;
        QTest::newRow("option without value") << QByteArray("\0\1a\0octet\0tsize\0", 16) << false;
        QTest::newRow("an acknowledgement") << TftpAckPacket(1) << false;
    }
    void requestParsing()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, valid);
        const auto request = ParseTftpRequest(datagram);
        QCOMPARE(request.has_value(), valid);
        // The row sent as "OCTET" must come out in lower case too. A rejected datagram has no
        // request to look into.
        if (valid)
            QCOMPARE(request->Mode, QStringLiteral("octet"));
    }
};

QTEST_GUILESS_MAIN(TestTftpTransfer)
#include "tst_TftpTransfer.moc"
