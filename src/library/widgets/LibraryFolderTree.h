#pragma once

#include <QTreeView>

class QFileSystemModel;

// The sidebar's folder tree ("sidebarLibrary"): the folders below the user's music folder, or
// below the home folder when there is no music folder; no files. A click on a folder emits
// folderClicked; the window hands that to LibraryBrowser::setLibraryRoot.
class LibraryFolderTree : public QTreeView
{
    Q_OBJECT

public:
    explicit LibraryFolderTree(QWidget *parent = nullptr);

    QFileSystemModel *folderModel() const { return m_model; }
    // The folder the tree starts at: Qt's music location when that folder exists, otherwise
    // the home folder (a file-system root alone tells a user nothing).
    static QString startFolder();

Q_SIGNALS:
    void folderClicked(const QString &path);

private:
    QFileSystemModel *m_model = nullptr;
};
