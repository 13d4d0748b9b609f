// The custom-painted controls and the application style: smooth buttons, the formats card,
// the switch, the combo chevron, playlist rows, the banner overlay, direct-click sliders and
// the absence of focus frames.
#include "ui/BeautyArtwork.h"
#include "ui/FormatsBar.h"
#include "ui/IconService.h"
#include "ui/NoctyrStyle.h"
#include "ui/PlaylistDelegate.h"
#include "ui/Resources.h"
#include "ui/SettingsSwitch.h"
#include "ui/SliderDirectClickFilter.h"
#include "ui/SmoothButton.h"
#include "ui/StyledComboBox.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionFocusRect>
#include <QTreeWidget>
#include <QtTest>
#include <QVBoxLayout>

namespace {

// The widget alone on a transparent image: no window background, so the painted shape shows.
QImage renderAlone(QWidget *widget)
{
    // The widget needs its size before the call, as the image takes it over. Painting uses
    // premultiplied alpha, which suits QPainter; the copy returned has straight alpha, so colours
    // of half-covered edge pixels read back undimmed.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Distance in degrees around the hue circle, taking the shorter way. Hues 0.98 and 0.02 differ by
// 0.96 directly but by 0.04 across red, which gives 14.4 degrees.
double hueDistance(const QColor &a, const QColor &b)
{
    const double d = qAbs(a.hsvHueF() - b.hsvHueF());
    return qMin(d, 1.0 - d) * 360.0;
}

// The saturation test is needed as well as the hue test: Qt reports hue -1 for greys, which makes
// hueDistance() zero or negative, so a grey would pass the first condition. The alpha limit drops
// faint edge pixels whose colour means little.
bool hasHue(const QColor &pixel, const QColor &accent)
{
    return hueDistance(pixel, accent) < 12 && pixel.saturationF() > 0.35 && pixel.alpha() > 60;
}

} // namespace

// Each test builds its own widgets, but all share the application style and event filter set in
// initTestCase(). Tests with a _data() partner run once per row. Colour checks go through
// hasHue(), which leaves room for antialiasing where an exact colour match would not.
class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        initNoctyrResources();
        // QApplication takes ownership of the style.
        QApplication::setStyle(new NoctyrStyle);
        // Installed on the application, the filter sees events for every widget, so the slider
        // tests below attach nothing themselves. Its parent qApp deletes it.
        qApp->installEventFilter(new SliderDirectClickFilter(qApp));
    }

    void smoothButtonRadius_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("radius");
        // The rectangle is shrunk by half a pixel each side before the radius is taken.
        QTest::newRow("play 56x56 is a circle") << "play" << QSize(56, 56) << 27.5;
        // The shorter side decides: 56 × 40 shrinks to 55 × 39, and half of 39 is 19.5.
        QTest::newRow("play 56x40") << "play" << QSize(56, 40) << 19.5;
        QTest::newRow("video play") << "videoPlay" << QSize(48, 64) << 23.5;
        // The name decides the shape, not the proportions: this button is square like the first
        // play button, yet keeps the fixed radius of 7.
        QTest::newRow("stop") << "stop" << QSize(40, 40) << 7.0;
        QTest::newRow("unnamed wide") << "" << QSize(120, 34) << 7.0;
    }
    void smoothButtonRadius()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(qreal, radius);
        SmoothButton button;
        button.setObjectName(name);
        button.setProperty("smoothBorder", true);
        button.resize(size);
        // The same half-pixel shrink as in the row values, so cornerRadius() gets the rectangle
        // they were worked out for.
        const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
        QCOMPARE(button.cornerRadius(r), radius);

        const QImage image = renderAlone(&button);
        // Round buttons leave their corners empty; rounded rectangles cover (3, 3).
        const bool round = radius > 10;
        // For radius 19.5 the corner circle is centred at (20, 20), about 23.3 from the middle of
        // pixel (3, 3), so that pixel stays empty. For radius 7 the centre is (7.5, 7.5), about
        // 5.7 away, so it is covered.
        QCOMPARE(qAlpha(image.pixel(3, 3)) == 0, round);
        QVERIFY(qAlpha(image.pixel(size.width() / 2, size.height() / 2)) == 255);
    }

    void smoothButtonAccent()
    {
        SmoothButton play;
        play.setObjectName(QStringLiteral("play"));
        play.setProperty("smoothBorder", true);
        play.resize(56, 56);
        // No controlAccent yet: crimson.
        QCOMPARE(play.accent(), QColor(QStringLiteral("#ef3048")));
        // Pixel (28, 0) is the top middle of the circle, on its outline.
        QVERIFY(hasHue(renderAlone(&play).pixelColor(28, 0), QColor(QStringLiteral("#ef3048"))));
        play.setProperty("controlAccent", QColor(QStringLiteral("#318dc2")));
        // renderAlone() paints afresh on each call, so the new property shows without an explicit
        // update.
        QVERIFY(hasHue(renderAlone(&play).pixelColor(28, 0), QColor(QStringLiteral("#318dc2"))));

        // Square buttons show the accent only while checked.
        SmoothButton shuffle;
        shuffle.setProperty("smoothBorder", true);
        shuffle.setProperty("controlAccent", QColor(QStringLiteral("#913eff")));
        shuffle.setCheckable(true);
        shuffle.resize(40, 40);
        // The accent is set already, so only the checked state can make the difference between
        // this check and the next.
        QVERIFY(
            !hasHue(renderAlone(&shuffle).pixelColor(20, 0), QColor(QStringLiteral("#913eff"))));
        shuffle.setChecked(true);
        QVERIFY(hasHue(renderAlone(&shuffle).pixelColor(20, 0), QColor(QStringLiteral("#913eff"))));
    }

    // Each row gives the text passed in and what should come out: the icon name, the remaining
    // label and whether smoothBorder is set. An empty icon name means the button must have no
    // icon.
    void makeButtonGlyphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("layoutName");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("smooth");
        // The glyph is removed together with the spaces after it, so the label starts at "Now".
        QTest::newRow("nav with spaces") << "◉   Now Playing"
                                         << ""
                                         << "play"
                                         << "Now Playing" << false;
        QTest::newRow("folder") << "▱   Library"
                                << ""
                                << "folder"
                                << "Library" << false;
        // The text is nothing but a glyph, so the label ends up empty and the icon alone is left.
        QTest::newRow("transport play") << "▶"
                                        << "transport"
                                        << "play"
                                        << "" << true;
        QTest::newRow("repeat with text") << "↻ Off"
                                          << "transport"
                                          << "repeat"
                                          << "Off" << true;
        QTest::newRow("full-width plus") << "＋   Browse Files"
                                         << ""
                                         << "plus"
                                         << "Browse Files" << false;
        // Without a leading glyph the text must come through unchanged.
        QTest::newRow("no glyph") << "Merch shop"
                                  << ""
                                  << ""
                                  << "Merch shop" << false;
    }
    void makeButtonGlyphs()
    {
        QFETCH(QString, text);
        QFETCH(QString, layoutName);
        QFETCH(QString, icon);
        QFETCH(QString, label);
        QFETCH(bool, smooth);
        QWidget host;
        auto *layout = new QHBoxLayout(&host);
        // Set before the button is made, because the rows that expect a smooth border are the ones
        // with the layout name "transport".
        layout->setObjectName(layoutName);
        SmoothButton *button = makeSmoothButton(text, layout);
        // Adding a widget to a layout that is installed on host makes host its parent, so host
        // also deletes the button.
        QCOMPARE(button->parentWidget(), &host);
        QCOMPARE(button->text(), label);
        QCOMPARE(button->property("smoothBorder").toBool(), smooth);
        QCOMPARE(button->iconSize(), QSize(20, 20));
        QCOMPARE(button->minimumHeight(), 34);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        // Equal cache keys mean shared icon data, not merely equal pictures. Icons::icon() must
        // therefore hand out the same cached icon for the same name and colour; two icons built
        // separately would differ here.
        if (icon.isEmpty())
            QVERIFY(button->icon().isNull());
        else
            QCOMPARE(button->icon().cacheKey(),
                Icons::icon(icon, QColor(QStringLiteral("#d9d6d5"))).cacheKey());
    }

    void formatsBarLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("sideBelow");
        QTest::newRow("700: two rows of three, text below") << 700 << 2 << true;
        QTest::newRow("800: one row, text below") << 800 << 1 << true;
        QTest::newRow("1200: one row, text beside") << 1200 << 1 << false;
    }
    // Lays the bar out at one width and reads the arrangement back from widget positions: chips
    // are grouped into rows by their y, and the text is placed relative to the outermost chip
    // edges.
    void formatsBarLayout()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        QFETCH(bool, sideBelow);
        FormatsBar bar;
        QCOMPARE(bar.objectName(), QStringLiteral("supportedFormatsBar"));
        bar.resize(width, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The height is taken from the size hint again once the bar is shown, since the hint can
        // change with the width. Pending layout events are then processed, so the positions read
        // below are settled.
        bar.resize(width, bar.sizeHint().height());
        QCoreApplication::processEvents();

        QList<QPushButton *> chips;
        // Chips are looked up by object name, "format" plus the format, and collected in the order
        // of formats(). The indexes used below rely on that order.
        for (const QString &format : FormatsBar::formats()) {
            auto *chip = bar.findChild<QPushButton *>(QStringLiteral("format") + format);
            QVERIFY(chip);
            QCOMPARE(chip->size(), QSize(96, 38));
            QCOMPARE(chip->text(), QStringLiteral("  ") + format);
            QCOMPARE(chip->toolTip(), QStringLiteral("Open ") + format + QStringLiteral(" files"));
            chips.append(chip);
        }
        // A set keeps distinct y values only, so six chips at two heights count as two rows.
        QSet<int> rowTops;
        for (QPushButton *chip : chips)
            rowTops.insert(chip->y());
        QCOMPARE(rowTops.size(), rows);
        // First and third chip share a row, and the fourth starts the next one directly under the
        // first.
        if (rows == 2) {
            QCOMPARE(chips[0]->y(), chips[2]->y());
            QVERIFY(chips[3]->y() > chips[0]->y());
            QCOMPARE(chips[3]->x(), chips[0]->x());
        }
        // Found by its text; it stays null, and the check after the loop fails, if no label
        // contains these words.
        QLabel *side = nullptr;
        for (QLabel *label : bar.findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("ALL SOULS")))
                side = label;
        QVERIFY(side);
        // bottom() and right() are the last pixels inside a chip. A chip at x = 10 that is 96 wide
        // has right() 105, so text starting at 106 passes as beside it.
        int chipsBottom = 0, chipsRight = 0;
        for (QPushButton *chip : chips) {
            chipsBottom = qMax(chipsBottom, chip->geometry().bottom());
            chipsRight = qMax(chipsRight, chip->geometry().right());
        }
        if (sideBelow)
            QVERIFY(side->y() > chipsBottom);
        else
            QVERIFY(side->x() > chipsRight);
    }

    // The bar is never shown: click() emits the signal on a hidden button as well. The callback
    // has to receive the bare format name, once per click and in click order.
    void formatsBarClick()
    {
        FormatsBar bar;
        QStringList clicked;
        bar.onFormatClicked = [&clicked](const QString &format) { clicked.append(format); };
        bar.findChild<QPushButton *>(QStringLiteral("formatOGG"))->click();
        bar.findChild<QPushButton *>(QStringLiteral("formatAVI"))->click();
        QCOMPARE(clicked, QStringList({ "OGG", "AVI" }));
    }

    void settingsSwitch()
    {
        const QColor accent(QStringLiteral("#76994c"));
        SettingsSwitch *toggle = makeSwitch(QStringLiteral("Remember playback position"), accent);
        // The switch has no parent. The scoped pointer deletes it even when a failed check returns
        // from the test early.
        QScopedPointer<SettingsSwitch> owner(toggle);
        // The width follows the font: the text's advance plus 54 pixels, so a text 200 pixels wide
        // gives 254 × 32.
        QCOMPARE(toggle->sizeHint(),
            QSize(toggle->fontMetrics().horizontalAdvance(toggle->text()) + 54, 32));
        QCOMPARE(toggle->minimumSizeHint(), toggle->sizeHint());
        QCOMPARE(toggle->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(toggle->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        // Fixes the height at 32, which makes y = 16 the middle line for the clicks and pixel
        // checks below.
        toggle->resize(toggle->sizeHint());

        // The whole widget, text included, is clickable.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() - 5, 16));
        QVERIFY(toggle->isChecked());
        const QImage on = renderAlone(toggle);
        // (10, 16) lies on the track left of the knob, so it shows the accent while the switch is
        // on.
        QVERIFY(hasHue(on.pixelColor(10, 16), accent));
        QCOMPARE(qAlpha(on.pixel(10, 16)), 255);
        // The knob sits on the right when on.
        QVERIFY(on.pixelColor(27, 16).lightness() > 220);

        toggle->setEnabled(false);
        // The click lands on the track itself, yet a disabled switch must stay as it was.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(10, 16));
        QVERIFY(toggle->isChecked());
        const QImage disabled = renderAlone(toggle);
        // Disabled painting is translucent: the pixel that was at 255 drops to about 102, which is
        // 40 % of it. The margin of 2 allows for rounding.
        QVERIFY(qAbs(qAlpha(disabled.pixel(10, 16)) - 102) <= 2);
    }

    void comboChevron()
    {
        QWidget host;
        // Set on the host, the style sheet applies to the combo box inside it as well.
        host.setStyleSheet(mainStyleSheet(Theme::defaultAccent()));
        auto *layout = new QVBoxLayout(&host);
        auto *combo = new StyledComboBox;
        combo->addItems({ QStringLiteral("Crimson"), QStringLiteral("Forest") });
        layout->addWidget(combo);
        host.resize(240, 60);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Takes the lightest of the 3 × 3 pixels around a point 17 pixels from the right edge and
        // just below the middle, so a chevron shifted by a pixel is still found. grab() paints
        // anew each time, so the disabled look is seen without waiting for a repaint.
        auto chevronLightness = [&] {
            const QImage image = combo->grab().toImage();
            const int w = combo->width();
            const int h = combo->height();
            int best = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    best = qMax(best, image.pixelColor(w - 17 + dx, h / 2 + 1 + dy).lightness());
            return best;
        };
        const int enabled = chevronLightness();
        QVERIFY2(enabled > 150, qPrintable(QString::number(enabled)));
        combo->setEnabled(false);
        const int disabled = chevronLightness();
        // The lower limit matters too: the chevron must get dimmer but not vanish.
        QVERIFY2(disabled < 120 && disabled > 50, qPrintable(QString::number(disabled)));
    }

    // Paints three rows that differ in one respect each: row 0 is selected, row 1 is a favourite
    // and row 2 is neither. Row 2 is the control for both the heart and the accent bar.
    void playlistRows()
    {
        const QColor accent(QStringLiteral("#913eff"));
        QTreeWidget playlist;
        playlist.setObjectName(QStringLiteral("playlist"));
        playlist.setProperty("selectionAccent", accent.name());
        playlist.setColumnCount(5);
        playlist.setRootIsDecorated(false);
        // With no indentation or branch markers, column 0 starts at x = 0, where the accent bar is
        // looked for.
        playlist.setIndentation(0);
        // setItemDelegate() does not take ownership, so the playlist is made the delegate's
        // parent.
        playlist.setItemDelegate(new PlaylistDelegate(&playlist));
        playlist.setStyleSheet(mainStyleSheet(accent.name()));
        for (int i = 0; i < 3; ++i) {
            auto *item = new QTreeWidgetItem(&playlist);
            item->setText(0, QString::number(i + 1));
            item->setText(
                1, QStringLiteral("A title long enough to be elided by the delegate %1").arg(i));
            // This icon colour is almost grey, with a saturation of about 0.04, so hasHue() cannot
            // mistake the icon for accent colour.
            item->setIcon(
                1, Icons::icon(QStringLiteral("music"), QColor(QStringLiteral("#bfc2c7"))));
            item->setText(2, QStringLiteral("Artist"));
            item->setData(0, PlaylistDelegate::kFavouriteRole, i == 1);
        }
        // These widths put the title cell at x = 42 to 261; the rectangles cut out below repeat 42
        // and 220 and must change with them.
        playlist.header()->resizeSection(0, 42);
        playlist.header()->resizeSection(1, 220);
        playlist.resize(500, 200);
        playlist.setCurrentItem(playlist.topLevelItem(0));
        playlist.topLevelItem(0)->setSelected(true);
        playlist.show();
        QVERIFY(QTest::qWaitForWindowExposed(&playlist));
        // Grabbing the viewport leaves out the header, so image coordinates match those of
        // visualItemRect().
        const QImage shot = playlist.viewport()->grab().toImage();

        // Favourite row: a filled heart flush with the title cell's right edge.
        const QRect favouriteTitle = playlist.visualItemRect(playlist.topLevelItem(1))
                                         .intersected(QRect(42, 0, 220, 10000));
        // visualItemRect() covers the whole row, hence the cut to the title cell. The loops then
        // scan its last 16 columns, x = 246 to 261, over the full row height.
        int heartPixels = 0;
        for (int x = favouriteTitle.right() - 15; x <= favouriteTitle.right(); ++x)
            for (int y = favouriteTitle.top(); y <= favouriteTitle.bottom(); ++y)
                heartPixels += hasHue(shot.pixelColor(x, y), accent);
        // More than 40 matching pixels calls for a filled shape; a few stray edge pixels are not
        // enough.
        QVERIFY2(heartPixels > 40, qPrintable(QString::number(heartPixels)));
        // No heart on a row that is not a favourite.
        const QRect plainTitle = playlist.visualItemRect(playlist.topLevelItem(2))
                                     .intersected(QRect(42, 0, 220, 10000));
        // Looser than the favourite check: hasHue() starts at saturation 0.35, and a weak tint
        // between that and 0.5 is let through here.
        for (int x = plainTitle.right() - 15; x <= plainTitle.right(); ++x)
            for (int y = plainTitle.top(); y <= plainTitle.bottom(); ++y)
                QVERIFY(!hasHue(shot.pixelColor(x, y), accent)
                    || shot.pixelColor(x, y).saturationF() < 0.5);

        // Selected row: a 2 px accent bar at the left edge of the number cell.
        const QRect selected = playlist.visualItemRect(playlist.topLevelItem(0));
        // x = 1 is the second pixel of the bar, so a bar only 1 pixel wide would fail.
        const QColor bar = shot.pixelColor(1, selected.center().y());
        QVERIFY2(hasHue(bar, accent) && bar.saturationF() > 0.5, qPrintable(bar.name()));
        const QRect unselected = playlist.visualItemRect(playlist.topLevelItem(2));
        QVERIFY(!hasHue(shot.pixelColor(1, unselected.center().y()), accent));

        PlaylistDelegate delegate;
        QStyleOptionViewItem option;
        option.initFrom(&playlist);
        const QModelIndex number = playlist.model()->index(0, 0);
        const QModelIndex title = playlist.model()->index(0, 1);
        QVERIFY(delegate.sizeHint(option, number).width() >= 42);
        // A plain delegate gives the base width, so the expected hint is relative and does not
        // depend on the font: a title of 300 must become 348.
        QStyledItemDelegate base;
        QCOMPARE(
            delegate.sizeHint(option, title).width(), base.sizeHint(option, title).width() + 48);
    }

    void bannerFollowsAnchor()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The top margin of 40 leaves room for the 20 pixels by which the banner rises above its
        // anchor. The anchor starts at (20, 40), so the banner belongs at (23, 20).
        layout->setContentsMargins(20, 40, 20, 20);
        auto *anchor = new QWidget;
        layout->addWidget(anchor);
        layout->addStretch();
        window.resize(420, 400);
        // Only the anchor is in the layout. The overlay is a child of the window and has to be
        // placed and sized to match the anchor.
        auto *overlay = new BeautyArtwork(anchor, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPixmap picture(BeautyArtwork::picturePath());
        QVERIFY(!picture.isNull());
        // The QTRY macros keep processing events until the condition holds or a timeout passes, so
        // the overlay may settle a little after the window is shown.
        QTRY_VERIFY(overlay->isVisible());
        // Three pixels free on each side: the 420 wide window leaves an anchor of 380 and a banner
        // of 374.
        QTRY_COMPARE(overlay->width(), anchor->width() - 6);
        // The height keeps the picture's proportions. A 920 × 400 picture drawn 374 wide is 162.6
        // high, rounded to 163.
        const int a = qRound(picture.height() * double(overlay->width()) / picture.width());
        QCOMPARE(overlay->height(), a);
        // The overlay sets the anchor's height as well. Starting 20 above the anchor and being 17
        // taller than it, the banner ends 3 pixels above the anchor's bottom edge.
        QCOMPARE(anchor->height(), a - 17);
        QCOMPARE(overlay->pos(), anchor->mapTo(&window, QPoint(3, -20)));
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(overlay->objectName(), QStringLiteral("beautyArtworkOverlay"));

        // The anchor shrinks to 320 through the layout, and the overlay must follow to 314 without
        // being told.
        window.resize(360, 400);
        QTRY_COMPARE(overlay->width(), anchor->width() - 6);
        // Qt hides children with their parent, but the anchor is not the overlay's parent, so the
        // overlay has to react to this itself.
        anchor->hide();
        QTRY_VERIFY(!overlay->isVisible());
    }

    // The overlay belongs to the window, not to the scrolled content, so the scroll area does not
    // clip it. It must mask itself to the viewport instead, or it would paint over whatever lies
    // outside.
    void bannerClippedToScrolledViewport()
    {
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        outer->addWidget(area);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // With a top margin of 30 and an overhang of 20, the banner starts 10 pixels inside the
        // viewport, fully visible before scrolling.
        column->setContentsMargins(10, 30, 10, 10);
        auto *anchor = new QWidget;
        column->addWidget(anchor);
        auto *filler = new QWidget;
        // Taller than the window, so there is enough scroll range to move the anchor out of view
        // completely.
        filler->setMinimumHeight(900);
        column->addWidget(filler);
        area->setWidget(content);
        window.resize(400, 300);
        auto *overlay = new BeautyArtwork(anchor, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(overlay->isVisible());
        // At scroll position 0 the whole banner shows, overhang included.
        QTRY_COMPARE(overlay->mask().boundingRect(), overlay->rect());

        // The banner's top moves from 10 above-zero to 50 pixels above the viewport, so its first
        // 50 rows must be masked away.
        area->verticalScrollBar()->setValue(60);
        QTRY_VERIFY(overlay->mask().boundingRect().top() > 0);
        // The viewport's rectangle in the overlay's own coordinates, the system the mask uses:
        // both positions are taken in the window and subtracted.
        const QRect viewportInOverlay(
            area->viewport()->mapTo(&window, QPoint(0, 0)) - overlay->pos(),
            area->viewport()->size());
        QCOMPARE(overlay->mask().boundingRect(), viewportInOverlay.intersected(overlay->rect()));

        // Fully scrolled down, no part of the anchor is left in the viewport, and the overlay must
        // be hidden altogether.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTRY_VERIFY(!overlay->isVisible());
    }

    // Values run from 0 to 100, and p is clamped to the span before it is scaled. For the middle
    // row p = 106 − 6 = 100, and 100 of 200 gives 50.
    void sliderDirectClick_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("value");
        // 212 px wide: span 200, p = x − 6. 110 px tall: span 100, p = y − 5.
        QTest::newRow("horizontal middle") << Qt::Horizontal << false << QPoint(106, 10) << 50;
        // p would be -3 and is clamped to 0.
        QTest::newRow("horizontal x=3 gives minimum")
            << Qt::Horizontal << false << QPoint(3, 10) << 0;
        // The press lies outside the 212 pixel wide slider; p = 394 is clamped to 200.
        QTest::newRow("horizontal beyond the end")
            << Qt::Horizontal << false << QPoint(400, 10) << 100;
        // p = 50 is a quarter of the span, which counts from the other end when inverted: 100 − 25
        // = 75.
        QTest::newRow("horizontal inverted") << Qt::Horizontal << true << QPoint(56, 10) << 75;
        // Vertical sliders have their maximum at the top, so p counts down from 100; inverted
        // appearance turns that round.
        QTest::newRow("vertical top is maximum") << Qt::Vertical << false << QPoint(10, 0) << 100;
        QTest::newRow("vertical bottom is minimum")
            << Qt::Vertical << false << QPoint(10, 109) << 0;
        QTest::newRow("vertical inverted top") << Qt::Vertical << true << QPoint(10, 0) << 0;
    }
    void sliderDirectClick()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(bool, inverted);
        QFETCH(QPoint, at);
        QFETCH(int, value);
        QSlider slider(orientation);
        slider.setRange(0, 100);
        // A starting value that no row expects, so a press that does nothing cannot pass.
        slider.setValue(30);
        slider.setInvertedAppearance(inverted);
        // The row values hold for exactly these lengths.
        slider.resize(orientation == Qt::Horizontal ? QSize(212, 20) : QSize(20, 110));
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QSignalSpy pressed(&slider, &QSlider::sliderPressed);
        QSignalSpy released(&slider, &QSlider::sliderReleased);
        QTest::mousePress(&slider, Qt::LeftButton, {}, at);
        // The value must be right as soon as the button goes down, with one sliderPressed signal,
        // as if the handle itself had been grabbed.
        QCOMPARE(slider.value(), value);
        QCOMPARE(pressed.count(), 1);
        QVERIFY(slider.isSliderDown());
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
        QCOMPARE(released.count(), 1);
        QVERIFY(!slider.isSliderDown());
        // Releasing at the same point must not move the value again.
        QCOMPARE(slider.value(), value);
    }

    // Follows one drag through press, move and release, using p = x − 6 over a span of 200: x = 26
    // gives 10, 166 gives 80 and 186 gives 90.
    void sliderDragFollowsAndOtherButtonsPass()
    {
        QSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.resize(212, 20);
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(26, 10));
        QCOMPARE(slider.value(), 10);
        // Built by hand to state the buttons exactly: a move has no button of its own, but the
        // left one is held down.
        QMouseEvent move(QEvent::MouseMove, QPointF(166, 10), slider.mapToGlobal(QPointF(166, 10)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() passes through the application's event filters, so the slider filter sees
        // this move like a real one.
        QApplication::sendEvent(&slider, &move);
        QCOMPARE(slider.value(), 80);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(186, 10));
        // The release is at a new position, so it has to update the value too, not just end the
        // drag.
        QCOMPARE(slider.value(), 90);

        // A right click is not ours; a disabled slider is never touched.
        QTest::mousePress(&slider, Qt::RightButton, {}, QPoint(106, 10));
        QTest::mouseRelease(&slider, Qt::RightButton, {}, QPoint(106, 10));
        // Position 106 would give 50 if the press were taken, so an unchanged 90 shows it was not.
        QCOMPARE(slider.value(), 90);
        slider.setEnabled(false);
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(106, 10));
        QCOMPARE(slider.value(), 90);
        QVERIFY(!slider.isSliderDown());
    }

    void styleDrawsNoFocusFrames()
    {
        NoctyrStyle style;
        // This hint tells QSlider which mouse buttons jump straight to the clicked position.
        QCOMPARE(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons),
            int(Qt::LeftButton | Qt::MiddleButton));
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            QStyleOptionFocusRect option;
            // A real rectangle and palette, so the image cannot stay empty merely for lack of an
            // area to draw in.
            option.rect = QRect(2, 2, 36, 36);
            option.palette = QApplication::palette();
            style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        }
        // On a transparent canvas any drawing would leave some alpha, so all 1600 pixels must
        // still be at 0.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
