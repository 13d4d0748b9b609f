#include "library/widgets/LibraryFolderTree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTimer>

LibraryFolderTree::LibraryFolderTree(QWidget *parent)
    : QTreeView(parent)
    , m_model(new QFileSystemModel(this))
{
    // Browsing only: no change notifications to keep up with, and a link is shown as itself
    // rather than as wherever it points.
    m_model->setOptions(
        QFileSystemModel::DontWatchForChanges | QFileSystemModel::DontResolveSymlinks);
    // Switch on once the icon service is in:
    // m_model->setIconProvider(MaterialFileIcons::instance());
    m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);

    setObjectName(QStringLiteral("sidebarLibrary"));
    setModel(m_model);
    setHeaderHidden(true);
    for (int column = 1; column <= 3; ++column)
        setColumnHidden(column, true);
    setIndentation(16);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTreeView {background:transparent;border:0;} "
                                 "QTreeView::item {background:transparent;border:0;height:29px;} "
                                 "QTreeView::item:selected {background:rgba(75,25,37,190);} "
                                 "QTreeView::item:hover {background:rgba(255,255,255,20);}"));

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_model->isDir(index))
            Q_EMIT folderClicked(m_model->filePath(index));
    });
    // Listing starts once the window is built, not while it is being built. The model keeps
    // the whole file system; the view shows the start folder's branch of it.
    QTimer::singleShot(0, this, [this] {
        m_model->setRootPath(QString());
        setRootIndex(m_model->index(startFolder()));
    });
}

QString LibraryFolderTree::startFolder()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        return QFileInfo(music).absoluteFilePath();
    return QDir::homePath();
}
