#pragma once

#include <QTreeView>

class QFileSystemModel;

// The sidebar's folder tree ("sidebarLibrary"): every drive and folder of the computer, no
// files. A click on a folder emits folderClicked; the window hands that to
// LibraryBrowser::setLibraryRoot.
class LibraryFolderTree : public QTreeView
{
    Q_OBJECT

public:
    explicit LibraryFolderTree(QWidget *parent = nullptr);

    QFileSystemModel *folderModel() const { return m_model; }

Q_SIGNALS:
    void folderClicked(const QString &path);

private:
    QFileSystemModel *m_model = nullptr;
};
