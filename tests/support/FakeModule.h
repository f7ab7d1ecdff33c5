#pragma once

#include <QByteArray>
#include <atomic>
#include <thread>

// Plays a module on the far end of a line, on a thread of its own so that its bytes leave paced
// at the line's rate whatever the test's event loop does: "+++" gives "a", "a" gives "+OK",
// "AT+WORD" gives "+WORD:value" and OK, and "AT+WORD=x" gives OK.
class FakeModule
{
public:
    FakeModule(int AMasterFd, int ABaud);
    ~FakeModule();
    FakeModule(const FakeModule&) = delete;
    FakeModule& operator=(const FakeModule&) = delete;

private:
    void Run();
    void Answer(QByteArray& AInput);
    void WritePaced(const QByteArray& AData);

    int masterFd;
    long byteTimeNs;
    std::atomic<bool> stop{false};
    std::thread thread;
};
