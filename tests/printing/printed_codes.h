#pragma once

// The codes on a printout read back by zbarimg (zbar-tools: its own QR and
// barcode decoders, not ours), and the fields of a ZATCA QR text.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

inline bool zbarimgInstalled() { return QFileInfo::exists(QStringLiteral("/usr/bin/zbarimg")); }

// Every code zbarimg finds in the picture, each as its text, top to bottom
// as zbarimg lists them; `dir` is a folder to put the picture in.
inline QStringList decodeCodes(const QImage &image, const QString &dir)
{
    const QString file = QDir(dir).filePath(QStringLiteral("scan.png"));
    if (!image.save(file))
        return {QStringLiteral("<picture not saved>")};
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!zbar.waitForFinished(30000))
        return {QStringLiteral("<zbarimg did not finish>")};
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The tag-length-value fields of a ZATCA QR text (base64), by tag: 1 seller,
// 2 VAT number, 3 time, 4 total, 5 VAT.
inline QMap<int, QByteArray> readTlv(const QByteArray &base64)
{
    QMap<int, QByteArray> fields;
    const QByteArray bytes = QByteArray::fromBase64(base64);
    for (qsizetype i = 0; i + 2 <= bytes.size();) {
        const int tag = uchar(bytes[i]);
        const int length = uchar(bytes[i + 1]);
        fields.insert(tag, bytes.mid(i + 2, length));
        i += 2 + length;
    }
    return fields;
}

// A ZATCA QR's fields as text, in tag order ("seller|VAT number|time|total|VAT").
inline QStringList zatcaFields(const QString &qr)
{
    QStringList out;
    const QMap<int, QByteArray> fields = readTlv(qr.toLatin1());
    for (int tag = 1; tag <= 5; ++tag)
        out << QString::fromUtf8(fields.value(tag));
    return out;
}
