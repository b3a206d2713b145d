// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/Receiver.h"

#include "platform/KeyMaker.h"
#include "platform/TolvaneError.h"
#include "receiver/core/addressTexts.h"
#include "words/commandTable.h"

#include <QTcpSocket>
#include <exception>

#if defined(__linux__)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// The system's keep-alive waits two hours before its first probe; a remote
// on a wireless network that has gone should be noticed within a minute.
void keepAliveSoon(QTcpSocket *socket)
{
    // Qt turns keep-alive on for every platform; the timing below is set on Linux alone, and
    // elsewhere the system's own stays.
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#if defined(__linux__)
    const auto fd = static_cast<int>(socket->socketDescriptor());
    // In seconds: a silent peer gets its first probe after 20, then is given up after 3 unanswered
    // ones 10 apart, so a dead remote shows as disconnected after about 20 + 3 * 10 = 50 seconds.
    const int idle = 20, interval = 10, count = 3;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
#endif
}

// A held word is complete once nothing more can follow it: the remote went
// quiet, closed, or was replaced.
template <typename Act> void actOnHeldWord(WordReader &reader, std::vector<std::size_t> &rows, Act act)
{
    // The vector is the receiver's scratch buffer, shared with readWords(), so the rows of the
    // last read are cleared before the reader hands out the held one.
    rows.clear();
    reader.release(rows);
    for (const std::size_t row : rows)
        act(row);
}

} // namespace

// Options and bindings are copied into members, but the key maker is kept as a reference and must
// outlive the receiver. Nothing listens until listen() is called.
Receiver::Receiver(const ReceiverOptions &options, const ProgramBindings &bindings, KeyMaker &keys,
                   LogLine log, QObject *parent)
    : QObject(parent)
    , options(options)
    , bindings(bindings)
    , keys(keys)
    , log(std::move(log))
    , limit(options.wordsPerSecond)
{
    // The time base of every word limit. It is started once and not restarted for a new remote, so
    // a limit kept in spentLimits can still be compared with it when its address returns.
    clock.start();
    // One shot for each held word: readWords() stops it when bytes arrive and starts it again if
    // the reader still holds something.
    holdTimer.setSingleShot(true);
    holdTimer.setTimerType(Qt::PreciseTimer);
    // Repeats each second once word() has started it, until logDropped() finds nothing more to
    // report.
    dropTimer.setInterval(1000);
    connect(&server, &QTcpServer::newConnection, this, &Receiver::server_newConnection);
    connect(&holdTimer, &QTimer::timeout, this, &Receiver::holdTimer_timeout);
    connect(&dropTimer, &QTimer::timeout, this, &Receiver::dropTimer_timeout);
}

// The sockets are children of the server, a member that is destroyed after this body has run.
// Deleting an open socket can still emit disconnected, and by then the members declared after the
// server, such as held and holdTimer, are gone; so the slots are cut off first.
Receiver::~Receiver()
{
    if (connection)
        connection->disconnect(this);
    for (const Held &stranger : std::as_const(held))
        if (stranger.socket)
            stranger.socket->disconnect(this);
}

// Both values are read by admission() when a connection arrives. A remote already connected and
// strangers already held are not judged again here.
void Receiver::setTrust(const TrustList &list, bool askAboutStrangers)
{
    trustList = list;
    asking = askAboutStrangers;
}

QString Receiver::remoteAddress() const
{
    // The key stays set after the remote has gone, so the connection decides whether there is an
    // address to give.
    return connection ? remoteKey : QString();
}

QStringList Receiver::waiting() const
{
    // Same order as held, so a position in this list is also a position in held; hold() depends on
    // that.
    QStringList addresses;
    for (const Held &stranger : held)
        addresses << stranger.address;
    return addresses;
}

void Receiver::listen()
{
    listenOrThrow(server, options.address, options.port, QString(),
                  QStringLiteral(", by another receiver or program; stop it, or choose another port with "
                                 "--listen"));
}

void Receiver::close()
{
    // Listening stops first, so that no new connection comes in while the strangers and the remote
    // are let go.
    server.close();
    for (const Held &stranger : std::as_const(held))
        if (stranger.socket) {
            // Cut off before the abort, which emits disconnected: held_disconnected() would
            // otherwise take entries out of held while this loop walks it.
            stranger.socket->disconnect(this);
            stranger.socket->abort();
            stranger.socket->deleteLater();
        }
    // The addresses are copied before the list is emptied, so whoever handles promptWithdrawn and
    // asks for waiting() already finds nobody there.
    const QStringList strangers = waiting();
    held.clear();
    for (const QString &address : strangers)
        emit promptWithdrawn(address);
    if (connection) {
        log(peer, QStringLiteral("closed: the receiver stops"));
        dropConnection();
        emit remoteChanged(QString());
    }
}

void Receiver::server_newConnection()
{
    // One signal may stand for several connections that came together, so the queue is emptied
    // each time.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        const QString newPeer = peerText(socket->peerAddress(), socket->peerPort());
        // The address range is checked before trust: a trusted remote outside the allowed
        // addresses is refused too.
        if (!options.allowed.allows(socket->peerAddress())) {
            refuse(socket, newPeer,
                   QStringLiteral("refused: not in the allowed addresses (%1)").arg(options.allowed.text()));
            continue;
        }
        switch (admission(socket->peerAddress())) {
        case Admission::Steer:
            accept(socket, newPeer);
            break;
        case Admission::Ask:
            hold(socket, newPeer);
            break;
        case Admission::Refuse:
            // Refuse has two causes: the user turned the address away, or it is unknown, nobody is
            // there to ask, and the trust list is not empty, since an empty one would have let it
            // steer.
            refuse(socket, newPeer,
                   trustList.verdict(socket->peerAddress()) == TrustList::Verdict::Refused
                       ? QStringLiteral("refused: turned away before, while this receiver runs")
                       : QStringLiteral("refused: not a trusted remote (trusted: %1)")
                             .arg(trustList.remotes().join(QStringLiteral(", "))));
            break;
        }
    }
}

// An entry in the trust list decides first; the rest is for unknown addresses. With nobody to ask,
// an empty list gives Steer and a list with one trusted remote gives Refuse; with somebody to ask,
// both give Ask.
Admission Receiver::admission(const QHostAddress &address) const
{
    switch (trustList.verdict(address)) {
    case TrustList::Verdict::Trusted:
        return Admission::Steer;
    case TrustList::Verdict::Refused:
        return Admission::Refuse;
    case TrustList::Verdict::Unknown:
        break;
    }
    if (openToAll())
        return Admission::Steer;
    return asking ? Admission::Ask : Admission::Refuse;
}

// Takes sockets that have no slots of this object connected: new ones, or those from takeHeld(),
// which cuts them off. So the abort calls nothing back here.
void Receiver::refuse(QTcpSocket *socket, const QString &newPeer, const QString &why)
{
    log(newPeer, why);
    socket->abort();
    socket->deleteLater();
}

// The old remote is finished off completely before any member is set for the new one, because
// readWords(), word() and dropConnection() all work on the members of the current remote.
void Receiver::accept(QTcpSocket *socket, const QString &newPeer)
{
    QString change = QStringLiteral("connected");
    QString replaced;
    if (connection) {
        // What the old remote sent before the new one came still counts, and
        // its held word was complete.
        const QString oldPeer = peer;
        replaced = remoteAddress();
        // Cut off first, so that neither the wait nor a close noticed during it runs the slots
        // here. A wait of 0 fetches what the system has already received without blocking.
        connection->disconnect(this);
        connection->waitForReadyRead(0);
        if (connection->bytesAvailable() > 0)
            readWords();
        // readWords() drops the connection itself when too many bytes formed no word; then there
        // is nothing left to finish.
        if (connection) {
            actOnHeldWord(reader, rows, [this](std::size_t row) { word(row); });
            dropConnection();
        }
        change = QStringLiteral("connected, replacing %1").arg(oldPeer);
    }
    connection = socket;
    peer = newPeer;
    since = QDateTime::currentDateTime();
    // A new reader, so that half a word from the old remote cannot join the first bytes of the new
    // one, and the count of skipped bytes starts at zero.
    reader = WordReader();
    // An address that comes again keeps what it had used: reconnecting
    // buys no new burst.
    // Taken now: a socket that the peer has closed has no address any more.
    remoteKey = TrustList::key(socket->peerAddress());
    // take() removes the entry, and dropConnection() files it again. When an address replaces its
    // own connection, its limit was filed a moment ago by the drop above, so the order of the two
    // matters.
    limit =
        spentLimits.contains(remoteKey) ? spentLimits.take(remoteKey) : WordRateLimit(options.wordsPerSecond);
    garbageLogged = false;
    keepAliveSoon(socket);
    connect(socket, &QTcpSocket::readyRead, this, &Receiver::connection_readyRead);
    connect(socket, &QTcpSocket::disconnected, this, &Receiver::connection_disconnected);
    log(peer, change);
    emit remoteChanged(replaced);
    // Bytes that came before readyRead was connected may bring no further signal, so they are read
    // here, after the new remote has been announced.
    if (socket->bytesAvailable() > 0)
        readWords();
}

// Its words are read and thrown away: a yes later does not make them.
void Receiver::hold(QTcpSocket *socket, const QString &newPeer)
{
    const QString address = TrustList::key(socket->peerAddress());
    const qsizetype place = waiting().indexOf(address);
    // The cap counts addresses, not connections: with 8 waiting, a ninth address is refused, while
    // one of the 8 that connects again goes on to replace its own entry.
    if (place < 0 && held.size() >= maxWaiting) {
        refuse(socket, newPeer,
               QStringLiteral("refused: %1 strangers are already waiting for an answer").arg(maxWaiting));
        return;
    }
    // A stranger that comes again keeps its place in the queue, with its
    // newest connection.
    if (place >= 0) {
        if (QTcpSocket *earlier = held.at(place).socket) {
            earlier->disconnect(this);
            earlier->abort();
            earlier->deleteLater();
        }
        // The new entry starts with dropLogged false, so the newest connection gets its own line
        // about dropped words.
        held[place] = Held{address, newPeer, socket};
    } else {
        held.append(Held{address, newPeer, socket});
    }
    connect(socket, &QTcpSocket::readyRead, this, &Receiver::held_readyRead);
    connect(socket, &QTcpSocket::disconnected, this, &Receiver::held_disconnected);
    socket->readAll();
    log(newPeer, QStringLiteral("held: not a trusted remote; its words are dropped until it is let in"));
    // For an address that came again the question is still open, and a second prompt is not asked
    // for.
    if (place < 0)
        emit promptNeeded(address);
}

// The one way that a single stranger leaves the list. The caller gets a socket that no longer
// reaches the slots here and whose buffer is empty; with no such address it gets an empty Held,
// which callers tell by its empty peer.
Receiver::Held Receiver::takeHeld(const QString &address)
{
    for (qsizetype i = 0; i < held.size(); ++i)
        if (held.at(i).address == address) {
            Held stranger = held.takeAt(i);
            if (stranger.socket) {
                stranger.socket->disconnect(this);
                // accept() reads whatever is in the buffer, so without this the words sent before
                // the answer would be pressed once the stranger is let in.
                stranger.socket->readAll();
            }
            return stranger;
        }
    return {};
}

void Receiver::held_readyRead()
{
    for (Held &stranger : held)
        if (stranger.socket == sender()) {
            // Read each time, also after the line was logged, so that the buffer of a waiting
            // stranger does not grow.
            stranger.socket->readAll();
            if (!stranger.dropLogged)
                log(stranger.peer, QStringLiteral("dropping what it sends: not let in (said once)"));
            stranger.dropLogged = true;
        }
}

void Receiver::held_disconnected()
{
    for (const Held &stranger : std::as_const(held))
        if (stranger.socket == sender()) {
            // Copied, because stranger refers to an entry of held that takeHeld() removes; the
            // peer is logged before that for the same reason. The loop must also end here, since
            // the list has changed under it.
            const QString address = stranger.address;
            log(stranger.peer, QStringLiteral("closed by the stranger before an answer"));
            if (const QPointer<QTcpSocket> socket = takeHeld(address).socket)
                socket->deleteLater();
            emit promptWithdrawn(address);
            return;
        }
}

void Receiver::answer(const QString &address, TrustAnswer answer)
{
    const QHostAddress where(address);
    // Taken out before any signal, so that listeners see it no longer waiting. With no such
    // stranger the answer still changes the trust list and is announced.
    Held stranger = takeHeld(address);
    if (!stranger.peer.isEmpty())
        emit promptWithdrawn(address);
    if (answer == TrustAnswer::Refuse) {
        // The verdict is entered before the connection is aborted, so a remote that reconnects at
        // once is already met with Refuse.
        trustList.refuse(where);
        emit trustChanged();
        emit answered(address, answer);
        if (stranger.socket)
            refuse(stranger.socket, stranger.peer, QStringLiteral("refused by the user"));
        return;
    }
    QString failure;
    if (answer == TrustAnswer::AllowOnce) {
        trustList.allowOnce(where);
    } else {
        try {
            trustList.allowAlways(where);
        } catch (const TolvaneError &error) {
            // Kept rather than thrown on: the signals and the accept below must still happen, and
            // the error is thrown at the very end.
            failure = error.description();
        }
    }
    emit trustChanged();
    emit answered(address, answer);
    // The stranger may have hung up by the time of the answer. The trust stays for its next
    // connection, and the dead socket is just deleted.
    if (stranger.socket && stranger.socket->state() == QAbstractSocket::ConnectedState) {
        // Always that could not be written down lasts only until we stop.
        log(stranger.peer, answer == TrustAnswer::AllowOnce ? QStringLiteral("let in by the user, this once")
                           : failure.isEmpty()
                               ? QStringLiteral("let in by the user, always")
                               : QStringLiteral("let in by the user until the receiver stops: Always could "
                                                "not be kept"));
        accept(stranger.socket, stranger.peer);
    } else if (stranger.socket) {
        stranger.socket->deleteLater();
    }
    if (!failure.isEmpty()) {
        log(QStringLiteral("-"), failure);
        throw TolvaneError(failure);
    }
}

// Leaves the trust list alone, unlike answer(), so admission() comes to the same result as before
// when the address returns.
void Receiver::letGo(const QString &address)
{
    Held stranger = takeHeld(address);
    if (stranger.peer.isEmpty())
        return;
    emit promptWithdrawn(address);
    if (stranger.socket)
        refuse(stranger.socket, stranger.peer,
               QStringLiteral(
                   "closed: the question was closed unanswered; it is asked again when it comes back"));
}

void Receiver::removeTrust(const QString &address)
{
    QString failure;
    try {
        trustList.remove(address);
    } catch (const TolvaneError &error) {
        failure = error.description();
    }
    emit trustChanged();
    // Asks admission() instead of looking at the list alone: if the last trusted remote is removed
    // and nobody is there to ask, the list is empty, every allowed peer steers, and this one stays
    // connected.
    if (connection && remoteAddress() == address
        && admission(connection->peerAddress()) != Admission::Steer) {
        log(peer, QStringLiteral("closed: no longer trusted"));
        dropConnection();
        emit remoteChanged(QString());
    }
    if (!failure.isEmpty()) {
        // Thrown last, so that a settings file that cannot be written does not keep the remote
        // from being closed.
        log(QStringLiteral("-"), failure);
        throw TolvaneError(failure);
    }
}

// Setting the same state again logs nothing. Words are still read and counted against the limit
// while paused; press() reports them as not made.
void Receiver::setPaused(bool on)
{
    if (on == isPaused)
        return;
    isPaused = on;
    log(QStringLiteral("-"), on ? QStringLiteral("paused: no key is made until it goes on again")
                                : QStringLiteral("going on: keys are made again"));
}

void Receiver::connection_readyRead()
{
    if (sender() == connection)
        readWords();
}

void Receiver::readWords()
{
    holdTimer.stop();
    bool open = true;
    while (open && connection && connection->bytesAvailable() > 0) {
        const qint64 got = connection->read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (got <= 0)
            break;
        rows.clear();
        open = reader.read(std::string_view(chunk.data(), static_cast<std::size_t>(got)), rows);
        words();
    }
    if (!connection)
        return;
    if (reader.skippedBytes() > 0 && !garbageLogged) {
        garbageLogged = true;
        log(peer, QStringLiteral("skipping bytes that form no word (said once for each connection)"));
    }
    if (!open) {
        log(peer, QStringLiteral("closed: %1 bytes in a row formed no word").arg(WordReader::garbageLimit));
        dropConnection();
        emit remoteChanged(QString());
        return;
    }
    if (reader.holding())
        holdTimer.start(holdMilliseconds);
}

void Receiver::holdTimer_timeout()
{
    if (!connection)
        return;
    actOnHeldWord(reader, rows, [this](std::size_t row) { word(row); });
}

void Receiver::connection_disconnected()
{
    if (sender() != connection)
        return;
    // The last bytes may still be in the buffer after the remote has closed. Reading them can drop
    // the connection for garbage, which is why it is tested again below.
    if (connection->bytesAvailable() > 0)
        readWords();
    if (!connection)
        return;
    actOnHeldWord(reader, rows, [this](std::size_t row) { word(row); });
    log(peer, QStringLiteral("closed by the remote (%1 bytes formed no word)").arg(reader.skippedBytes()));
    dropConnection();
    emit remoteChanged(QString());
}

// Needs a connection. It does not emit remoteChanged: accept() announces the old and the new
// remote in one signal, and the other callers emit it themselves.
void Receiver::dropConnection()
{
    holdTimer.stop();
    // Reported while peer and limit still belong to this remote, and before the limit is filed
    // away.
    logDropped();
    // Kept for when it comes again; an address unheard of for long has its
    // whole burst back anyway, so a crowd of them is simply forgotten.
    if (spentLimits.size() >= maxSpentLimits)
        spentLimits.clear();
    spentLimits.insert(remoteKey, limit);
    // The member is cleared and the slots are cut off before the abort, so its disconnected signal
    // cannot start a second drop.
    QTcpSocket *socket = connection;
    connection.clear();
    since = QDateTime();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// The words of a flood beyond the limit are counted, and said once a second.
bool Receiver::withinLimit()
{
    if (limit.take(clock.elapsed()))
        return true;
    if (!dropTimer.isActive())
        dropTimer.start();
    return false;
}

void Receiver::word(std::size_t row)
{
    if (withinLimit())
        press(peer, row);
}

// All the keys of one read leave for the display in one write, as the
// plainest receiver sends them, and only then are their lines written: a
// word alone waits for no line, and a burst for no write of its own.
void Receiver::words()
{
    {
        const KeyBatch batch(keys);
        for (const std::size_t row : rows)
            if (withinLimit())
                reports.push_back(make(row));
    }
    for (const Report &done : reports)
        report(peer, done);
    reports.clear();
}

void Receiver::dropTimer_timeout()
{
    logDropped();
}

void Receiver::logDropped()
{
    const std::uint64_t dropped = limit.takeDropped();
    // The first second without a dropped word ends the reports. If 50 are dropped in one second
    // and none in the next, there is one line, and then the timer stops.
    if (dropped == 0) {
        dropTimer.stop();
        return;
    }
    log(peer, QStringLiteral("dropped %1 words: more than %2 a second").arg(dropped).arg(limit.perSecond()));
}

void Receiver::learnFront(const std::vector<std::string> &names)
{
    // The known flag is needed because an empty list of names is a valid answer too, and would
    // equal the empty names of a Front that was never filled.
    if (front.known && front.names == names)
        return;
    // Replaced as a whole, so that the texts in made and madeLine for the program before go with
    // it.
    front = Front{};
    front.known = true;
    front.names = names;
    front.program = bindings.programFor(names);
    // The name from the matching binding comes first, then the first name the system gave; with no
    // names the text stays empty and the log line names no program.
    front.to = front.program   ? QStringLiteral(" to ") + front.program->name
               : names.empty() ? QString()
                               : QStringLiteral(" to ") + QString::fromStdString(names.front());
    front.own = ProgramBindings::ownProgram(names);
}

void Receiver::press(const QString &source, std::size_t row)
{
    report(source, make(row));
}

Receiver::Report Receiver::make(std::size_t row)
{
    // "command2 Back: ", the same for every press of the button.
    static const std::array<QString, 12> heard = [] {
        std::array<QString, 12> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = QStringLiteral("%1 %2: ").arg(QLatin1String(commandTable[i].word),
                                                     QLatin1String(commandTable[i].buttonName));
        return texts;
    }();
    std::vector<std::string> names;
    try {
        names = keys.programInFront();
    } catch (const std::exception &) {
        // Not knowing the program only costs its own bindings.
    }
    learnFront(names);
    const ButtonAction &action = bindings.action(front.program, row);
    const QString &to = front.to;
    QString outcome;
    if (action.kind == ButtonAction::Kind::None) {
        outcome =
            QStringLiteral("does nothing") + (to.isEmpty() ? QString() : QStringLiteral(" in") + to.mid(3));
    } else if (isPaused) {
        outcome = QStringLiteral("paused: %1 not made").arg(buttonActionText(action) + to);
    } else if (!front.own.isEmpty() && action.kind == ButtonAction::Kind::Key) {
        outcome = QStringLiteral("%1 not made. Bring the presentation to the front: the keys would go to %2 "
                                 "itself")
                      .arg(buttonActionText(action), front.own);
    } else {
        try {
            if (action.kind == ButtonAction::Kind::Key)
                keys.press(action.stroke);
            else
                keys.changeWindow(action.window);
            QString &made = front.made[row];
            if (made.isEmpty()) {
                made = buttonActionText(action) + to
                       + (options.dryRun ? QStringLiteral(" (dry run)") : QString());
                front.madeLine[row] = heard[row] + made;
            }
            // Copies, shared and not made anew: what the line's readers do
            // may bring another program to the front.
            return Report{row, front.madeLine[row], made};
        } catch (const std::exception &error) {
            outcome = buttonActionText(action) + to + QStringLiteral(" failed: ")
                      + QString::fromLocal8Bit(error.what());
        }
    }
    return Report{row, heard[row] + outcome, outcome};
}

void Receiver::report(const QString &source, const Report &done)
{
    log(source, done.line);
    emit pressHandled(source, done.row, done.outcome);
}
