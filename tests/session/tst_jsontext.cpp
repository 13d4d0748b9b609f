// Session texts written without QJsonDocument must be the bytes it would write: strings
// (every UTF-16 unit, escapes, surrogates) and members whose text the caller made.
#include "session/SessionStore.h"
#include "TestHelpers.h"

#include <QtTest>

namespace {

QByteArray documentString(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return json.mid(1, json.size() - 2);
}

QByteArray appended(const QString &text)
{
    QByteArray out("x"); // appended to what is there
    appendJsonString(out, text);
    return out.mid(1);
}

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
    void everyUnitAlone();
    void stringsAsQJsonDocumentWritesThem_data();
    void stringsAsQJsonDocumentWritesThem();
    void madeMembersTakeTheirPlace_data();
    void madeMembersTakeTheirPlace();
};

void TestJsonText::everyUnitAlone()
{
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        const QString text { QChar(char16_t(unit)) };
        QCOMPARE(appended(text), documentString(text));
        // And between plain letters, where a fast path could lose track of its length.
        const QString inside = QStringLiteral("ab") + text + QStringLiteral("cd");
        QCOMPARE(appended(inside), documentString(inside));
    }
}

void TestJsonText::stringsAsQJsonDocumentWritesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("path") << QStringLiteral("/home/listener/Music/Artist 1/01 - Song.mp3");
    QTest::newRow("quotes and backslashes") << QStringLiteral("Song \"live\" C:\\music\\");
    QTest::newRow("controls") << QStringLiteral("tab\there\nnew line\r\x01\x1f end");
    QTest::newRow("other scripts") << QStringLiteral("Beyoncé — Ὀδύσσεια 東京 ＡＢＣ");
    QTest::newRow("surrogate pair") << QString::fromUtf8("🎵 Deseret 𐐀𐐨");
    QTest::newRow("lone high surrogate") << (QStringLiteral("a") + QChar(0xD83C) + "b");
    QTest::newRow("lone low surrogate") << (QStringLiteral("a") + QChar(0xDFB5));
    QTest::newRow("reversed pair") << (QString(QChar(0xDFB5)) + QChar(0xD83C));
    QTest::newRow("noncharacters") << (QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFDD0));
}

void TestJsonText::stringsAsQJsonDocumentWritesThem()
{
    QFETCH(QString, text);
    QCOMPARE(appended(text), documentString(text));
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
