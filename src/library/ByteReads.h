#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Fixed-width integers read from tag and container bytes. The caller has checked that the
// bytes from `at` on lie inside the view.
namespace ByteReads {

inline quint8 byteAt(QByteArrayView bytes, qsizetype at)
{
    return static_cast<quint8>(bytes[at]);
}

inline quint16 be16(QByteArrayView bytes, qsizetype at)
{
    return quint16((byteAt(bytes, at) << 8) | byteAt(bytes, at + 1));
}

inline quint32 be24(QByteArrayView bytes, qsizetype at)
{
    return (quint32(byteAt(bytes, at)) << 16) | (quint32(byteAt(bytes, at + 1)) << 8)
        | quint32(byteAt(bytes, at + 2));
}

inline quint32 be32(QByteArrayView bytes, qsizetype at)
{
    return (quint32(byteAt(bytes, at)) << 24) | be24(bytes, at + 1);
}

inline quint16 le16(QByteArrayView bytes, qsizetype at)
{
    return quint16(byteAt(bytes, at) | (byteAt(bytes, at + 1) << 8));
}

inline quint32 le24(QByteArrayView bytes, qsizetype at)
{
    return quint32(le16(bytes, at)) | (quint32(byteAt(bytes, at + 2)) << 16);
}

inline quint32 le32(QByteArrayView bytes, qsizetype at)
{
    return quint32(byteAt(bytes, at)) | (quint32(byteAt(bytes, at + 1)) << 8)
        | (quint32(byteAt(bytes, at + 2)) << 16) | (quint32(byteAt(bytes, at + 3)) << 24);
}

} // namespace ByteReads
