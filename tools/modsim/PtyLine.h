#pragma once

#include <QString>

// The simulator's end of a serial line: a pseudo-terminal whose slave side the client opens as its
// port. A slave descriptor of its own stays open, so the line never hangs up between the client's
// sessions and keeps its raw settings.
class TPtyLine
{
public:
    TPtyLine() = default;
    TPtyLine(const TPtyLine&) = delete;
    TPtyLine& operator=(const TPtyLine&) = delete;
    ~TPtyLine();

    // Opens the line raw at AiBaud, with a symbolic link at AsLinkPath to the slave unless it is
    // empty; false with *AError set on failure.
    bool Open(int AiBaud, const QString& AsLinkPath, QString* AError);
    // Hangs up the line and removes the link.
    void Close();
    bool IsOpen() const { return FMaster >= 0; }
    // The master side, non-blocking: what the simulator reads and writes.
    int MasterFd() const { return FMaster; }
    // The speed the far end set on the line, in bits per second; 0 when unknown.
    int LineBaud() const;
    QString SlavePath() const { return FSlavePath; }

private:
    int FMaster = -1;
    int FSlave = -1;
    QString FSlavePath;
    QString FLinkPath;
};
