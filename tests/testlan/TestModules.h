#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QUdpSocket;

// Modules played by plain UDP sockets, for network tests. One listener on the wildcard address hears
// the search broadcasts; each module has its own address, answers a search that comes from its
// subnet with "IP,MAC,name,version" from that address, and answers other text through its
// answer function. Create it and add modules with the thread in the module namespace.
class TestModules : public QObject
{
    Q_OBJECT
public:
    struct Module
    {
        QString Ip;
        QString Mac;
        QString Name;
        QString Version;
    };
    struct Heard
    {
        QHostAddress Sender;
        quint16 SenderPort = 0;
        QByteArray Data;
    };
    // The reply of module AModule to ARequest; an empty reply sends nothing.
    using TAnswer = std::function<QByteArray(int AModule, const QByteArray& ARequest)>;

    // A module answers searches from senders whose first APrefixLength bits match its address.
    TestModules(const QString& AsSearchWord, quint16 AiPort, int APrefixLength = 24,
                QObject* AParent = nullptr);
    ~TestModules() override;

    bool Listen();
    bool Add(const Module& AModule);
    void SetAnswer(TAnswer AAnswer) { FAnswer = std::move(AAnswer); }

    int Count() const { return int(FModules.size()); }
    // What the wildcard listener heard (searches), and what module AModule heard at its own address.
    const QList<Heard>& HeardByListener() const { return FListenerHeard; }
    const QList<Heard>& HeardBy(int AModule) const { return FModules[size_t(AModule)].HeardHere; }
    void ClearHeard();
    // Sends from module AModule's address and port.
    void Send(int AModule, const QHostAddress& ATo, quint16 AiPort, const QByteArray& AData);

private:
    struct Entry
    {
        Module Info;
        QUdpSocket* Socket = nullptr;
        QList<Heard> HeardHere;
    };
    void ReadListener();
    void ReadModule(int AModule);

    QString FsSearchWord;
    quint16 FiPort;
    int FPrefixLength;
    QUdpSocket* FListener = nullptr;
    QList<Heard> FListenerHeard;
    std::vector<Entry> FModules;
    TAnswer FAnswer;
};
