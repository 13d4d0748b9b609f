// Large session members are written in slices on several threads: the joined slices must be
// the bytes QJsonDocument writes for the whole document, and a member whose text the caller
// made must land in its place.
#include "session/SessionStore.h"
#include "TestHelpers.h"

#include <QtTest>

namespace {

// The value of a top-level member as an indented document writes it after "key": .
QByteArray memberValueText(const QString &key, const QJsonValue &value)
{
    const QByteArray text = QJsonDocument(QJsonObject { { key, value } }).toJson();
    const qsizetype start = text.indexOf(": ") + 2;
    return text.mid(start, text.size() - start - 3);
}

} // namespace

class TestJsonText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slicesJoinAsOneDocument_data();
    void slicesJoinAsOneDocument();
    void madeMembersTakeTheirPlace_data();
    void madeMembersTakeTheirPlace();
};

void TestJsonText::slicesJoinAsOneDocument_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("sliceSize");
    QJsonArray paths;
    QJsonObject cache;
    for (int i = 0; i < 40; ++i) {
        paths.append(QStringLiteral("/music/%1 \"live\".mp3").arg(i));
        cache.insert(QStringLiteral("/music/%1.mp3").arg(i, 2, 10, QChar('0')),
            QJsonArray { QStringLiteral("Título\t%1").arg(i), "Artist", "",
                QString("3:0" + QString::number(i % 10)) });
    }
    const QString awkward
        = QString(QString::fromUtf8("🎵 ") + QChar(0xD83C) + QStringLiteral("\x01\\ 東京"));
    QTest::newRow("array in slices of 7") << QJsonValue(paths) << 7;
    QTest::newRow("array in one slice") << QJsonValue(paths) << 100;
    QTest::newRow("single element") << QJsonValue(QJsonArray { awkward }) << 1;
    QTest::newRow("empty array") << QJsonValue(QJsonArray()) << 1;
    QTest::newRow("object in slices of 9") << QJsonValue(cache) << 9;
    QTest::newRow("object one entry per slice") << QJsonValue(cache) << 1;
    QTest::newRow("object with awkward key")
        << QJsonValue(QJsonObject { { awkward, QJsonArray { awkward, 1, true } } }) << 1;
    QTest::newRow("empty object") << QJsonValue(QJsonObject()) << 1;
}

void TestJsonText::slicesJoinAsOneDocument()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, sliceSize);
    QByteArrayList lines;
    if (value.isArray()) {
        const QJsonArray all = value.toArray();
        for (qsizetype at = 0; at < all.size(); at += sliceSize) {
            QJsonArray part;
            for (qsizetype i = at; i < qMin(all.size(), at + sliceSize); ++i)
                part.append(all.at(i));
            lines.append(jsonElementLines(part));
        }
    } else {
        const QJsonObject all = value.toObject();
        for (qsizetype at = 0; at < all.size(); at += sliceSize) {
            QJsonObject part;
            for (auto it = all.constBegin() + at;
                 it != all.constBegin() + qMin(all.size(), at + sliceSize); ++it)
                part.insert(it.key(), it.value());
            lines.append(jsonElementLines(part));
        }
    }
    lines.append(QByteArray()); // an empty slice adds nothing
    const QByteArray text = jsonMemberValue(value.isArray(), lines);
    QCOMPARE(text, memberValueText("metadata", value));

    // And in a whole session, next to ordinary members.
    QJsonObject session { { "schema", 1 }, { "accent", "#ef3048" }, { "metadata", value } };
    const QByteArray document = QJsonDocument(session).toJson();
    QCOMPARE(sessionJson(session, {}, { { "metadata", text } }), document);
}

void TestJsonText::madeMembersTakeTheirPlace_data()
{
    QTest::addColumn<QJsonValue>("value");
    QJsonArray large;
    QJsonObject largeObject;
    for (int i = 0; i < 9000; ++i) {
        large.append(QStringLiteral("/music/%1.mp3").arg(i));
        largeObject.insert(QStringLiteral("/music/%1.mp3").arg(i), QJsonArray { "t", "—" });
    }
    QTest::newRow("array") << QJsonValue(QJsonArray { "a", "b\"c" });
    QTest::newRow("empty array") << QJsonValue(QJsonArray());
    QTest::newRow("empty object") << QJsonValue(QJsonObject());
    QTest::newRow("large array") << QJsonValue(large);
    QTest::newRow("large object") << QJsonValue(largeObject);
}

void TestJsonText::madeMembersTakeTheirPlace()
{
    QFETCH(QJsonValue, value);
    // Members before and after the made one, small and large, and one key needing escapes.
    QJsonObject session { { "schema", 1 }, { "accent", "#ef3048" }, { "q\"uoted", true },
        { "youtubeTitles", QJsonObject { { "https://youtu.be/x", "Título" } } } };
    QJsonArray big;
    for (int i = 0; i < 5000; ++i)
        big.append(i);
    session.insert("zzLarge", big);
    QJsonObject expected = session;
    expected.insert("metadata", value);
    const QByteArray document = QJsonDocument(expected).toJson();
    const MemberTexts made { { "metadata", memberValueText("metadata", value) } };

    // The value in the object is only a placeholder: the made text is what is written.
    session.insert("metadata", QJsonValue());
    QCOMPARE(sessionJson(session, {}, made), document);
    QTemporaryDir dir;
    const QString path = dir.filePath("session.json");
    for (int round = 0; round < 2; ++round) {
        QVERIFY(writeSession(session, path, made));
        QCOMPARE(readFile(path), document);
    }
}

QTEST_MAIN(TestJsonText)
#include "tst_jsontext.moc"
