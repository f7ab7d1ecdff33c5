/*
 * Answers a module's commands on the master side of a pseudo-terminal. Run collects bytes on its
 * own thread, Answer takes complete commands off the front, and WritePaced sends replies at line
 * speed.
 */
#include "FakeModule.h"

#include <cerrno>
#include <poll.h>
#include <time.h>
#include <unistd.h>

// The thread starts in the initialiser list, so it must stay the last member, after the stop flag
// it reads. At 9600 baud a byte takes 1041666 ns.
FakeModule::FakeModule(int AMasterFd, int ABaud)
    : masterFd(AMasterFd)
    , byteTimeNs(10L * 1000000000L / ABaud) // start bit, 8 data bits, stop bit
    , thread([this] { Run(); })
{}

FakeModule::~FakeModule()
{
    stop = true;
    thread.join();
}

void FakeModule::Run()
{
    QByteArray input;
    while (!stop) {
        pollfd pfd{masterFd, POLLIN, 0};
        // The 20 ms limit lets the loop notice stop on a silent line.
        if (poll(&pfd, 1, 20) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(masterFd, buf, sizeof buf);
        if (n <= 0) {
            // The port is closed for now; wait for it to come back.
            usleep(20000);
            continue;
        }
        input.append(buf, n);
        Answer(input);
    }
}

void FakeModule::Answer(QByteArray& AInput)
{
    for (;;) {
        if (AInput.startsWith("+++")) {
            AInput.remove(0, 3);
            WritePaced("a");
        } else if (AInput == "a") {
            AInput.clear();
            WritePaced("+OK");
        } else if (const qsizetype end = AInput.indexOf("\r\n"); end >= 0) {
            const QByteArray line = AInput.left(end);
            AInput.remove(0, end + 2);
            if (!line.startsWith("AT+"))
                continue;
            const QByteArray word = line.mid(3);
            if (word.contains('='))
                WritePaced("\r\nOK\r\n");
            else
                WritePaced("\r\n+" + word + ":value-" + word + "\r\n\r\nOK\r\n");
        } else {
            // An unfinished command stays in the buffer until more bytes arrive.
            return;
        }
    }
}

void FakeModule::WritePaced(const QByteArray& AData)
{
    const timespec byteTime{0, byteTimeNs};
    for (const char byte : AData) {
        // A full line is retried until stop is set; other errors drop the byte.
        while (::write(masterFd, &byte, 1) != 1 && errno == EAGAIN && !stop)
            usleep(1000);
        nanosleep(&byteTime, nullptr);
    }
}
