/*
 * Turns a list of screens into a JSON file in a temporary folder and points the platform variable
 * at it, then checks the running application against the same list. The constructor must run
 * before the application is created, because Qt picks its platform at that moment. The file lasts
 * as long as the object, since the temporary folder goes with it.
 */
#include "OffscreenScreens.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <algorithm>

QList<OffscreenScreen> twoUnequalScreens()
{
    return {
        { QStringLiteral("left"), QRect(0, 0, 1920, 1080), 96 },
        { QStringLiteral("right"), QRect(1920, 0, 1366, 768), 144 },
    };
}

OffscreenScreens::OffscreenScreens(const QList<OffscreenScreen> &screens)
    : m_screens(screens)
{
    // Sorted by name so that matchesApplication can compare index by index; the JSON below keeps
    // the caller's order.
    std::sort(m_screens.begin(), m_screens.end(),
        [](const OffscreenScreen &a, const OffscreenScreen &b) { return a.name < b.name; });
    if (!m_folder.isValid())
        return;
    QJsonArray list;
    for (const OffscreenScreen &screen : screens) {
        list.append(QJsonObject {
            { QStringLiteral("name"), screen.name },
            { QStringLiteral("x"), screen.nativeGeometry.x() },
            { QStringLiteral("y"), screen.nativeGeometry.y() },
            { QStringLiteral("width"), screen.nativeGeometry.width() },
            { QStringLiteral("height"), screen.nativeGeometry.height() },
            { QStringLiteral("logicalDpi"), screen.logicalDpi },
            { QStringLiteral("logicalBaseDpi"), 96 },
            { QStringLiteral("dpr"), 1 },
        });
    }
    const QString path = m_folder.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray json
        = QJsonDocument(QJsonObject { { QStringLiteral("screens"), list } }).toJson();
    if (file.write(json) != json.size())
        return;
    file.close();
    // Reached once the file is complete and closed; an earlier return leaves the environment
    // untouched and isReady() false.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(path));
    m_ready = true;
}

bool OffscreenScreens::matchesApplication() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")
        || screens.size() != m_screens.size())
        return false;
    for (int i = 0; i < screens.size(); ++i) {
        // Dividing by 96.0 keeps the fraction: 144 gives 1.5, where integer division would give 1.
        if (screens[i]->name() != m_screens[i].name
            || !qFuzzyCompare(screens[i]->devicePixelRatio(), m_screens[i].logicalDpi / 96.0))
            return false;
    }
    return true;
}
