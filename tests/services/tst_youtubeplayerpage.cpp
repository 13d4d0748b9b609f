// The web player's page: the embed address lands in the iframe intact, and nothing in an
// address can leave the attribute it is written into.
#include "library/ServiceLinks.h"
#include "services/YouTubePlayerPage.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

// The iframe's source as a browser reads it: the attribute's text with its entities decoded.
QString iframeSource(const QByteArray &page)
{
    // The capture stops at the first raw double quote, so an address that closed the attribute
    // early would come back cut short and fail the comparison in sources().
    static const QRegularExpression source(QStringLiteral("<iframe src=\"([^\"]*)\""));
    const QRegularExpressionMatch match = source.match(QString::fromUtf8(page));
    // Parsing the captured text as HTML turns &amp; back into &. Without a match the result is
    // empty, which equals none of the test addresses.
    return match.hasMatch() ? QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText()
                            : QString();
}

} // namespace

class TestYouTubePlayerPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageAddress();
    void sources_data();
    void sources();
};

void TestYouTubePlayerPage::pageAddress()
{
    const QUrl page = youtubePlayerPageUrl();
    QCOMPARE(page.scheme(), QStringLiteral("https"));
    QCOMPARE(page.path(), QStringLiteral("/player"));
    // The .invalid top-level domain is reserved and never resolves, so the page's address cannot
    // belong to a real site.
    QVERIFY(page.host().endsWith(QLatin1String(".invalid")));
}

void TestYouTubePlayerPage::sources_data()
{
    QTest::addColumn<QUrl>("embed");
    QTest::addColumn<QString>("written"); // as it stands in the page's bytes
    // This row goes through youtubeEmbedUrl first: t=90s becomes start=90, and each & between
    // query items is written as &amp; in the attribute.
    QTest::newRow("several query items")
        << youtubeEmbedUrl(QUrl(QStringLiteral(
               "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLx0sYbCqOb8TBPRdm&t=90s")))
        << "https://www.youtube.com/embed/dQw4w9WgXcQ?playsinline=1&amp;autoplay=1&amp;"
           "list=PLx0sYbCqOb8TBPRdm&amp;start=90";
    QTest::newRow("test server") << QUrl(
        QStringLiteral("http://127.0.0.1:8080/embed/videoseries?list=PL34567890"))
                                 << "http://127.0.0.1:8080/embed/videoseries?list=PL34567890";
    QTest::newRow("quote and markup are percent-encoded")
        << QUrl(QStringLiteral("http://127.0.0.1:8080/embed/x\"><script>alert(1)</script>"))
        << "http://127.0.0.1:8080/embed/x%22%3E%3Cscript%3Ealert(1)%3C/script%3E";
    // é is the two UTF-8 bytes C3 A9, so it must appear as %C3%A9 in the path and the query alike.
    QTest::newRow("non-ASCII") << QUrl(
        QStringLiteral("http://127.0.0.1:8080/embed/r\u00e9quiem?t=\u00e9"))
                               << "http://127.0.0.1:8080/embed/r%C3%A9quiem?t=%C3%A9";
}

void TestYouTubePlayerPage::sources()
{
    QFETCH(QUrl, embed);
    QFETCH(QString, written);
    const QByteArray page = youtubePlayerPage(embed);
    // A referrer policy set by a meta tag governs requests made after it is parsed, so it has to
    // come before the iframe.
    QVERIFY(page.startsWith("<!doctype html><html><head><meta name='referrer' "
                            "content='strict-origin-when-cross-origin'>"));
    const QByteArray iframe = "<iframe src=\"" + written.toUtf8()
        + "\" allow='autoplay; encrypted-media; picture-in-picture; fullscreen' allowfullscreen>";
    QVERIFY(page.contains(iframe));
    // contains() would also pass with a second iframe present; the count rules that out.
    QCOMPARE(page.count("<iframe"), 1);
    QVERIFY(!page.contains("<script"));
    // The check above fixes the bytes; this one decodes them and expects the original address
    // back.
    QCOMPARE(QUrl(iframeSource(page)), embed);
}

QTEST_MAIN(TestYouTubePlayerPage)
#include "tst_youtubeplayerpage.moc"
