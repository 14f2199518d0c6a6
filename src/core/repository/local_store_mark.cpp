#include "core/repository/local_store_state.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/model/safe_json.h"

// The mark beside the store: a small record outside SQLite and its log that
// says how far the store got.

namespace {

QString markPath(const QString &store)
{
    return store + QStringLiteral("-mark");
}

// The mark file holds two slots written in turn, each with a sequence
// number and a check of its text: a write torn by a power cut leaves the
// other slot whole, and the newest whole slot is the mark. Writing one slot
// in place costs one data sync (no rename, no folder sync).
constexpr qsizetype kMarkSlot = 16384;
constexpr qsizetype kMarkHead = 24; // "ZMK1", sequence (8), length (4), check (8)

quint64 markCheck(const QByteArray &text)
{
    return fnv1a(text);
}

template <typename T>
T fromLittleEndian(const char *at)
{
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= T(quint8(at[i])) << (8 * i);
    return value;
}

template <typename T>
void toLittleEndian(char *at, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = char((value >> (8 * i)) & 0xff);
}

// The newest whole slot of the mark file: its text and sequence number.
std::optional<std::pair<QByteArray, quint64>> newestMarkSlot(const QByteArray &file)
{
    std::optional<std::pair<QByteArray, quint64>> newest;
    for (qsizetype slot = 0; slot + kMarkHead <= file.size() && slot < 2 * kMarkSlot; slot += kMarkSlot) {
        const char *head = file.constData() + slot;
        if (std::memcmp(head, "ZMK1", 4) != 0)
            continue;
        const auto seq = fromLittleEndian<quint64>(head + 4);
        const auto length = qsizetype(fromLittleEndian<quint32>(head + 12));
        if (length > kMarkSlot - kMarkHead || slot + kMarkHead + length > file.size())
            continue;
        const QByteArray text = file.mid(slot + kMarkHead, length);
        if (markCheck(text) != fromLittleEndian<quint64>(head + 16))
            continue;
        if (!newest || seq > newest->second)
            newest = std::pair{text, seq};
    }
    return newest;
}

} // namespace

std::pair<nlohmann::ordered_json, quint64> readStoreMark(const QString &store)
{
    QFile file(markPath(store));
    if (!file.exists())
        return {nlohmann::ordered_json::object(), 0};
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(2 * kMarkSlot) : QByteArray();
    const auto newest = newestMarkSlot(bytes);
    auto mark = newest ? SafeJson::parse(newest->first) : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    if (mark.is_discarded() || !mark.is_object()) {
        // Lost: the store goes on from what it holds itself.
        qCCritical(lcStore) << "the store's mark is not readable:" << markPath(store);
        return {nlohmann::ordered_json::object(), newest ? newest->second : 0};
    }
    return {mark, newest->second};
}

bool writeStoreMark(const QString &store, const nlohmann::ordered_json &mark, quint64 seq)
{
    const QByteArray text = QByteArray::fromStdString(mark.dump());
    if (text.size() > kMarkSlot - kMarkHead) {
        qCCritical(lcStore) << "the store's mark has grown too large to be kept";
        return false;
    }
    QByteArray slot(kMarkHead, '\0');
    std::memcpy(slot.data(), "ZMK1", 4);
    toLittleEndian<quint64>(slot.data() + 4, seq);
    toLittleEndian<quint32>(slot.data() + 12, quint32(text.size()));
    toLittleEndian<quint64>(slot.data() + 16, markCheck(text));
    slot += text;
    const QByteArray path = QFile::encodeName(markPath(store));
    const bool fresh = !QFileInfo::exists(markPath(store));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCCritical(lcStore) << "the store's mark cannot be written:" << strerror(errno);
        return false;
    }
    const off_t at = off_t(seq % 2) * kMarkSlot;
    qsizetype done = 0;
    while (done < slot.size()) {
        const ssize_t n = ::pwrite(fd, slot.constData() + done, size_t(slot.size() - done), at + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool written = done == slot.size() && ::fdatasync(fd) == 0;
    if (!written)
        qCCritical(lcStore) << "the store's mark cannot be written:" << strerror(errno);
    ::close(fd);
    if (written && fresh) {
        // A new file's name reaches the disk with its folder.
        const QByteArray folder = QFile::encodeName(QFileInfo(store).absolutePath());
        if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return written;
}

nlohmann::ordered_json LocalStore::mark(const std::string &field) const
{
    const auto &mark = _s->mark;
    return _s->open && mark.contains(field) ? mark[field] : nlohmann::ordered_json();
}

bool LocalStore::saveMark(const std::string &field, const nlohmann::ordered_json &value)
{
    auto &s = *_s;
    if (!s.open)
        return false;
    nlohmann::ordered_json next = s.mark;
    next[field] = value;
    if (!writeStoreMark(s.path, next, s.markSeq + 1))
        return false;
    s.mark = std::move(next);
    ++s.markSeq;
    return true;
}
