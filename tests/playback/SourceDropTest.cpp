// Dropping a folder or a file onto the real window lists it as the media dialog
// would, plays its first recording, and the media dialog's recent sources keep it.
#include "IniFile.h"
#include "PlaybackFixture.h"
#include "RecentSources.h"
#include "SourceDrop.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QStorageInfo>
#include <QTableView>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vistrak;
using namespace vistrak::test;

namespace {

// A drag that enters the window and is dropped in the middle of it; true when the
// window accepted the drag.
bool DropOnto(QWidget& window, const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF at(window.width() / 2.0, window.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

int ListRows(TProgram& p) { return p.Main().Ui().grdFiles->model()->rowCount(); }

}  // namespace

TEST(SourceDrop, ADroppedFolderIsListedAndPlaysAndIsRemembered)
{
    const TSampleCard& card = TSampleCard::Get();
    TProgram p;
    ASSERT_EQ(ListRows(p), 0);
    ASSERT_TRUE(DropOnto(p.Main(), {QUrl::fromLocalFile(QDir::cleanPath(card.folder))}));
    ASSERT_TRUE(WaitFor([&] { return ListRows(p) == 3; })) << ListRows(p);
    ASSERT_TRUE(p.WaitPlaying(0, card.rows[0]));
    EXPECT_EQ(ReadRecentSources(p.Conf()).value(0), (TRecentSource{TSourceKind::Folder, card.folder}));

    // A file of another folder: that one recording alone.
    ASSERT_TRUE(DropOnto(p.Main(), {QUrl::fromLocalFile(card.singleVideoAvi)}));
    ASSERT_TRUE(WaitFor([&] { return ListRows(p) == 1; })) << ListRows(p);
    ASSERT_TRUE(p.WaitPlaying(0, card.singleVideoAvi));
    const QVector<TRecentSource> recent = ReadRecentSources(p.Conf());
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0], (TRecentSource{TSourceKind::File, card.singleVideoAvi}));
    EXPECT_EQ(recent[1].path, card.folder);
}

TEST(SourceDrop, WhatIsNotALocalSourceIsRefused)
{
    TProgram p;
    EXPECT_FALSE(DropOnto(p.Main(), {QUrl("https://example.org/FILE190522-120000.AVI")}));
    EXPECT_FALSE(DropOnto(p.Main(), {QUrl::fromLocalFile("/no/such/folder")}));
    EXPECT_FALSE(DropOnto(p.Main(), {}));
    EXPECT_EQ(ListRows(p), 0);
    // The first usable path of several counts.
    const TSampleCard& card = TSampleCard::Get();
    EXPECT_TRUE(DropOnto(p.Main(), {QUrl("https://example.org/x"), QUrl::fromLocalFile(card.singleVideoAvi)}));
    EXPECT_TRUE(WaitFor([&] { return ListRows(p) == 1; }));
}

TEST(SourceDrop, AVolumeRootOpensAsACardDrive)
{
    const TSampleCard& card = TSampleCard::Get();
    EXPECT_EQ(SourceForDroppedPath(card.folder), (TRecentSource{TSourceKind::Folder, card.folder}));
    EXPECT_EQ(SourceForDroppedPath(QDir::cleanPath(card.folder)), (TRecentSource{TSourceKind::Folder, card.folder}));
    EXPECT_EQ(SourceForDroppedPath(card.singleVideoAvi), (TRecentSource{TSourceKind::File, card.singleVideoAvi}));
    EXPECT_FALSE(SourceForDroppedPath(card.folder + "missing.AVI"));
    EXPECT_EQ(SourceForDroppedPath("/")->kind, TSourceKind::Folder);  // the system's root is no card
    // A mounted volume's root (a card in its reader is one).
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString root = QDir::cleanPath(v.rootPath());
        if (root == "/" || !QFileInfo(root).isDir()) continue;
        EXPECT_EQ(SourceForDroppedPath(root), (TRecentSource{TSourceKind::Drive, root + '/'})) << root.toStdString();
        return;
    }
    GTEST_SKIP() << "no mounted volume besides /";
}
