#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QFileSystemModel;
class QPushButton;
class QTreeView;
template<typename T>
class QFutureWatcher;

// The playlist card's LIBRARY tab: "Choose folder" and "Add folder to playlist" above the
// "libraryBrowser" view, which lists the folders and media files of one folder, the library
// root. It knows nothing of the window; the window connects:
//   addPathsRequested   -> addPaths (a double-clicked file plays at once; a scanned folder
//                          is only added)
//   libraryRootChanged  -> session["libraryRoot"] (written at the next save)
//   libraryTabRequested -> show the LIBRARY tab
//   LibraryFolderTree::folderClicked -> setLibraryRoot
class LibraryBrowser : public QWidget
{
    Q_OBJECT

public:
    // Makes a button with the given text and adds it to the layout; the window passes its own
    // factory so the buttons match the rest of the player. Empty: plain push buttons.
    using ButtonFactory = std::function<QPushButton *(const QString &text, QBoxLayout *layout)>;

    // storedRoot is the session's libraryRoot; empty means the user's music folder. The view
    // starts showing it on the first turn of the event loop, even when it no longer exists.
    explicit LibraryBrowser(
        const QString &storedRoot, const ButtonFactory &makeButton = {}, QWidget *parent = nullptr);

    // Qt's writable music location, the library root until the user picks another.
    static QString defaultLibraryRoot();

    QString libraryRoot() const { return m_root; }
    QTreeView *view() const { return m_view; }
    QFileSystemModel *libraryModel() const { return m_model; }
    QPushButton *chooseFolderButton() const { return m_chooseButton; }
    QPushButton *addFolderButton() const { return m_addFolderButton; }

public Q_SLOTS:
    // Shows path and remembers it, then asks for the LIBRARY tab. A path that is not an
    // existing folder changes nothing and returns false.
    bool setLibraryRoot(const QString &path);
    // The "Library folder" dialog; a chosen folder goes to setLibraryRoot.
    void chooseFolder();
    // Scans the shown folder and all below it on the global thread pool; the button reads
    // "Scanning…" and stays disabled until the list has been handed on.
    void addFolderToPlaylist();

Q_SIGNALS:
    void addPathsRequested(const QStringList &paths, bool playFirst);
    void libraryRootChanged(const QString &path);
    void libraryTabRequested();

private:
    void openIndex(const QModelIndex &index);
    void finishScan();

    QString m_root;
    QFileSystemModel *m_model = nullptr;
    QTreeView *m_view = nullptr;
    QPushButton *m_chooseButton = nullptr;
    QPushButton *m_addFolderButton = nullptr;
    QFutureWatcher<QStringList> *m_scan = nullptr;
};
