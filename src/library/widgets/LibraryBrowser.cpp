#include "library/widgets/LibraryBrowser.h"

#include "library/FolderScan.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

namespace {

const QString kAddFolderText = QStringLiteral("Add folder to playlist");
const QString kScanningText = QStringLiteral("Scanning…");
constexpr int kNameColumnWidth = 320;
constexpr int kMinimumSectionSize = 42;

} // namespace

LibraryBrowser::LibraryBrowser(
    const QString &storedRoot, const ButtonFactory &makeButton, QWidget *parent)
    : QWidget(parent)
    , m_root(storedRoot.isEmpty() ? defaultLibraryRoot() : storedRoot)
    , m_model(new QFileSystemModel(this))
{
    m_model->setOptions(
        QFileSystemModel::DontWatchForChanges | QFileSystemModel::DontResolveSymlinks);
    // Switch on once the icon service is in:
    // m_model->setIconProvider(MaterialFileIcons::instance()); The default filter (files and
    // folders, no "." and "..") with other files hidden rather than greyed out. Name filters never
    // hide folders, so subfolders stay listed.
    m_model->setNameFilters(mediaNameFilters());
    m_model->setNameFilterDisables(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const ButtonFactory make = makeButton ? makeButton : [](const QString &text, QBoxLayout *row) {
        auto *button = new QPushButton(text);
        row->addWidget(button);
        return button;
    };
    m_chooseButton = make(QStringLiteral("Choose folder"), buttons);
    m_addFolderButton = make(kAddFolderText, buttons);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("libraryBrowser"));
    m_view->setModel(m_model);
    m_view->header()->setStyleSheet(QStringLiteral("QHeaderView {background:transparent;}"));
    m_view->header()->setMinimumSectionSize(kMinimumSectionSize);
    m_view->setAlternatingRowColors(true);
    m_view->setUniformRowHeights(true);
    m_view->setColumnWidth(0, kNameColumnWidth);
    layout->addWidget(m_view, 1);

    connect(m_chooseButton, &QPushButton::clicked, this, &LibraryBrowser::chooseFolder);
    connect(m_addFolderButton, &QPushButton::clicked, this, &LibraryBrowser::addFolderToPlaylist);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &LibraryBrowser::openIndex);

    // The stored folder is shown even when it is gone (the view is then empty); it is not
    // stored again and does not switch tabs, unlike a folder the user picks.
    QTimer::singleShot(0, this, [this] { m_view->setRootIndex(m_model->setRootPath(m_root)); });
}

QString LibraryBrowser::defaultLibraryRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

bool LibraryBrowser::setLibraryRoot(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    m_root = path;
    m_view->setRootIndex(m_model->setRootPath(path));
    Q_EMIT libraryRootChanged(path);
    Q_EMIT libraryTabRequested();
    return true;
}

void LibraryBrowser::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Library folder"), m_root, QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        setLibraryRoot(folder);
}

void LibraryBrowser::addFolderToPlaylist()
{
    if (m_scan)
        return;
    m_addFolderButton->setEnabled(false);
    m_addFolderButton->setText(kScanningText);
    m_scan = new QFutureWatcher<QStringList>(this);
    connect(m_scan, &QFutureWatcherBase::finished, this, &LibraryBrowser::finishScan);
    // The folder the view shows is m_root; scanning the view's root index instead would, for a
    // stored folder that is gone, scan "" (the working directory).
    m_scan->setFuture(startFolderScan(m_root));
}

void LibraryBrowser::finishScan()
{
    QFutureWatcher<QStringList> *scan = m_scan;
    m_scan = nullptr;
    const QStringList found = scan->result();
    scan->deleteLater();
    Q_EMIT addPathsRequested(found, false);
    m_addFolderButton->setEnabled(true);
    m_addFolderButton->setText(kAddFolderText);
}

void LibraryBrowser::openIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString path = m_model->filePath(index);
    if (m_model->isDir(index))
        setLibraryRoot(path);
    else
        Q_EMIT addPathsRequested({ path }, true);
}
