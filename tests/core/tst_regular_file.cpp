// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"
#include "SmallDisk.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

using tw::FileRead;
using tw::test::SmallDisk;
using tw::test::Unprivileged;
namespace fs = std::filesystem;

namespace {

// Checks reading and replacing files against real folders, links, pipes and device nodes. The
// tests build a starting state, call readRegularFile, replaceRegularFile or FileReplacement, then
// compare content, mode, owner and file type, and look for temporary files left behind.
// Replacement is expected to be all or nothing: the old file stays until the new one is complete.
// Some tests drop privileges, and others are skipped where mounting or root rights are not
// available. A failed check inside a helper marks the test as failed but returns from the helper
// alone, so the test goes on.
void writeFile(const fs::path& path, const QByteArray& bytes) {
    QFile f(QString::fromStdString(path.string()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const fs::path& path) {
    QFile f(QString::fromStdString(path.string()));
    // A file that cannot be opened gives the same empty result as an empty one, so callers compare
    // with content that is not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What is in a folder besides the given names: a temporary file left behind.
QStringList others(const fs::path& folder, const QStringList& expected) {
    // Hidden entries are included because a temporary file may well have a name that starts with a
    // dot.
    QStringList names = QDir(QString::fromStdString(folder.string()))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        names.removeAll(name);
    return names;
}

// Makes the kind of thing a test row names at path.
void make(const QString& kind, const fs::path& path) {
    // A name without a branch, such as "none", creates nothing, which is how the missing row gets
    // its path.
    if (kind == "folder") {
        fs::create_directory(path);
    } else if (kind == "named pipe") {
        QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
    } else if (kind == "file") {
        writeFile(path, "[default]\nalert1=0\n");
    } else if (kind == "link to a file") {
        writeFile(path.parent_path() / "target.ini", "[default]\nalert1=0\n");
        // The target is relative, so it is resolved from the folder the link is in and not from
        // the working directory.
        fs::create_symlink("target.ini", path);
    } else if (kind == "link to nothing") {
        fs::create_symlink("nothing.ini", path);
    } else if (kind == "link to a folder") {
        fs::create_directory(path.parent_path() / "folder");
        fs::create_symlink("folder", path);
    }
}

} // namespace

// Each slot that needs files makes its own temporary folder or disk, so the slots do not depend on
// what an earlier one left.
class TestRegularFile : public QObject {
    Q_OBJECT
private slots:
    void readKinds_data();
    void readKinds();
    void unreadableFile();
    void replaceKeepsPermissions_data();
    void replaceKeepsPermissions();
    void newFileFollowsTheUmask();
    void replaceWritesThroughLinks();
    void replaceRefusesWhatIsNoFile_data();
    void replaceRefusesWhatIsNoFile();
    void replaceRefusesAReadOnlyFile();
    void fullDiskLeavesTheOldFile();
    void nodesAreWrittenIntoNotReplaced_data();
    void nodesAreWrittenIntoNotReplaced();
    void replacementKeepsOwnerGroupAndMode_data();
    void replacementKeepsOwnerGroupAndMode();
    void unfinishedReplacementLeavesTheOldFile();
    void borrowedDescriptorStaysOpen();
};

void TestRegularFile::readKinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const QByteArray content = "[default]\nalert1=0\n";
    QTest::newRow("missing") << "none" << int(FileRead::Status::Missing) << QByteArray()
                             << QString();
    QTest::newRow("file") << "file" << int(FileRead::Status::Read) << content << QString();
    QTest::newRow("link to a file")
        << "link to a file" << int(FileRead::Status::Read) << content << QString();
    // The link itself exists, but what counts is the file it leads to, so this is Missing and not
    // an error.
    QTest::newRow("link to nothing")
        << "link to nothing" << int(FileRead::Status::Missing) << QByteArray() << QString();
    // A folder has its own error text; other things that are not files share a general one.
    QTest::newRow("folder") << "folder" << int(FileRead::Status::NotAFile) << QByteArray()
                            << "a folder";
    QTest::newRow("link to a folder")
        << "link to a folder" << int(FileRead::Status::NotAFile) << QByteArray() << "a folder";
    // Opening a pipe for reading would wait for a writer forever.
    QTest::newRow("named pipe") << "named pipe" << int(FileRead::Status::NotAFile) << QByteArray()
                                << "not a regular file";
}

void TestRegularFile::readKinds() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const fs::path path = dir.filePath("whales.ini").toStdString();
    make(kind, path);
    const FileRead read = tw::readRegularFile(path);
    QCOMPARE(int(read.status), status);
    QCOMPARE(QByteArray::fromStdString(read.bytes), bytes);
    QCOMPARE(QString::fromStdString(read.error), error);
}

void TestRegularFile::unreadableFile() {
    QTemporaryDir dir;
    const fs::path path = dir.filePath("whales.ini").toStdString();
    writeFile(path, "[default]\nalert1=0\n");
    // Write permission without read permission: the file is there and belongs to the user, but
    // opening it for reading must fail.
    QCOMPARE(::chmod(path.c_str(), 0200), 0);
    // Ownership is handed over while the process still has the rights to do so, hence before
    // Unprivileged is made. The folder goes too, so that the path stays reachable.
    Unprivileged::giveAway(path);
    Unprivileged::giveAway(dir.path().toStdString());
    // Root may read a file whatever its mode, so the refusal can be seen only as another user.
    // Being declared after dir, this object is destroyed before the folder is removed.
    Unprivileged user;
    QVERIFY(user.ok());
    const FileRead read = tw::readRegularFile(path);
    QCOMPARE(int(read.status), int(FileRead::Status::Unreadable));
    QCOMPARE(read.error, std::string("Permission denied"));
    QVERIFY(read.bytes.empty());
}

void TestRegularFile::replaceKeepsPermissions_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0664") << 0664;
    QTest::newRow("0755") << 0755;
}

void TestRegularFile::replaceKeepsPermissions() {
    QFETCH(int, mode);
    QTemporaryDir dir;
    const fs::path path = dir.filePath("whales.ini").toStdString();
    writeFile(path, "old");
    // Set explicitly, because the mode of a newly created file depends on the umask of whoever
    // runs the test.
    QCOMPARE(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
    struct stat before {};
    QCOMPARE(::stat(path.c_str(), &before), 0);

    QVERIFY(tw::replaceRegularFile(path, "new content"));
    QCOMPARE(readBytes(path), QByteArray("new content"));
    struct stat after {};
    QCOMPARE(::stat(path.c_str(), &after), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions with the set-id and
    // sticky bits.
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, before.st_uid);
    // A new file took the old one's place: never a half-written file.
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(others(dir.path().toStdString(), {"whales.ini"}), QStringList());
}

void TestRegularFile::newFileFollowsTheUmask() {
    QTemporaryDir dir;
    const fs::path path = dir.filePath("whales.ini").toStdString();
    // A new file asks for 0666, and 0666 without the bits of 027 leaves 0640.
    const mode_t old = ::umask(027);
    // The umask belongs to the whole process. The result is stored and the mask put back before
    // any check, since a failing check returns at once and would leave 027 in force for later
    // tests.
    const bool ok = static_cast<bool>(tw::replaceRegularFile(path, "x"));
    ::umask(old);
    QVERIFY(ok);
    struct stat info {};
    QCOMPARE(::stat(path.c_str(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), 0640);
}

void TestRegularFile::replaceWritesThroughLinks() {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directory(root / "real");
    writeFile(root / "real" / "target.ini", "old");
    // A mode that a fresh file would not normally get, so the check below shows that it was taken
    // from the target and not from the links.
    QCOMPARE(::chmod((root / "real" / "target.ini").c_str(), 0600), 0);
    // A chain: an absolute link to a relative one.
    fs::create_symlink("real/target.ini", root / "middle.ini");
    // Following one link is not enough here: the first leads to a second, whose relative target
    // has to be resolved from its own folder.
    fs::create_symlink(root / "middle.ini", root / "whales.ini");

    QVERIFY(tw::replaceRegularFile(root / "whales.ini", "new"));
    // Putting a new file in the link's place would also give the right content when read, so the
    // links themselves are checked.
    QVERIFY(fs::is_symlink(root / "whales.ini"));
    QVERIFY(fs::is_symlink(root / "middle.ini"));
    QCOMPARE(readBytes(root / "real" / "target.ini"), QByteArray("new"));
    QCOMPARE(fs::status(root / "real" / "target.ini").permissions(),
             fs::perms::owner_read | fs::perms::owner_write);
    // Leftovers are looked for beside the target, where the links lead, and not beside the links.
    QCOMPARE(others(root / "real", {"target.ini"}), QStringList());

    // A link to nothing yet: its target is made.
    fs::create_symlink("real/later.ini", root / "later-link.ini");
    QVERIFY(tw::replaceRegularFile(root / "later-link.ini", "made"));
    QVERIFY(fs::is_symlink(root / "later-link.ini"));
    QCOMPARE(readBytes(root / "real" / "later.ini"), QByteArray("made"));
}

void TestRegularFile::replaceRefusesWhatIsNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("named pipe") << "named pipe";
    QTest::newRow("link to a folder") << "link to a folder";
}

void TestRegularFile::replaceRefusesWhatIsNoFile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const fs::path path = dir.filePath("whales.ini").toStdString();
    make(kind, path);
    // symlink_status does not follow links, so a link to a folder must still be a link afterwards,
    // not merely lead to one.
    const fs::file_type before = fs::symlink_status(path).type();
    const tw::FileWrite written = tw::replaceRegularFile(path, "x");
    QVERIFY(!written);
    QCOMPARE(written.error, std::string("not a regular file"));
    QCOMPARE(fs::symlink_status(path).type(), before);
    // The name folder is allowed because make creates it as the target of the link row.
    QCOMPARE(others(dir.path().toStdString(), {"whales.ini", "folder"}), QStringList());
}

void TestRegularFile::replaceRefusesAReadOnlyFile() {
    QTemporaryDir dir;
    const fs::path path = dir.filePath("whales.ini").toStdString();
    writeFile(path, "keep");
    // No one may write to the file, its owner included. Replacing it by rename would need rights
    // on the folder alone, so the mode has to be looked at separately.
    QCOMPARE(::chmod(path.c_str(), 0444), 0);
    Unprivileged::giveAway(path);
    Unprivileged::giveAway(dir.path().toStdString());
    {
        // The inner block ends the unprivileged part before the content is checked.
        Unprivileged user;
        QVERIFY(user.ok());
        // The folder is writable, so only the check keeps the file.
        const tw::FileWrite written = tw::replaceRegularFile(path, "x");
        QVERIFY(!written);
        QCOMPARE(written.error, std::string("Permission denied"));
    }
    QCOMPARE(readBytes(path), QByteArray("keep"));
}

void TestRegularFile::fullDiskLeavesTheOldFile() {
    SmallDisk disk(64);
    if (!disk.ok())
        QSKIP("mounting a small tmpfs is not allowed here");
    const fs::path path = disk.root() / "whales.ini";
    // 10 + 8000 + 1 = 8011 bytes, and the new content is 14 longer, so the replacement needs real
    // space of its own.
    const QByteArray old = "[default]\n" + QByteArray(8000, ';') + "\n";
    writeFile(path, old);
    // The old file has to be written before this, as there is no room left afterwards.
    QVERIFY(disk.fill());

    const tw::FileWrite written =
        tw::replaceRegularFile(path, old.toStdString() + "autoconnect=1\n");
    QVERIFY(!written);
    QCOMPARE(written.error, std::string("No space left on device"));
    QCOMPARE(readBytes(path), old);
    // The failed attempt must also remove its partly written temporary file, which would otherwise
    // keep taking up space on the full disk.
    QCOMPARE(others(disk.root(), {"whales.ini", "filler"}), QStringList());
}

void TestRegularFile::nodesAreWrittenIntoNotReplaced_data() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("error"); // empty: written
    QTest::newRow("null device") << "null" << QString();
    // A full device accepts being opened and refuses the data, so the error arises while writing.
    QTest::newRow("full device") << "full"
                                 << "No space left on device";
    QTest::newRow("pipe with a reader") << "read pipe" << QString();
    // Opening a pipe for writing normally waits until a reader comes. Here none does, so the
    // writer has to report it instead of hanging.
    QTest::newRow("pipe nobody reads") << "lonely pipe"
                                       << "no program reads from this pipe";
}

void TestRegularFile::nodesAreWrittenIntoNotReplaced() {
    QFETCH(QString, node);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const fs::path path = dir.filePath("out.csv").toStdString();
    // Copies of /dev/null and /dev/full: a fault here must not touch the real ones.
    if (node == "null" || node == "full") {
        // On Linux, minor 3 of major 1 is the null device and minor 7 the full one.
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, node == "null" ? 3 : 7)) != 0)
            QSKIP("making device nodes needs root");
    } else {
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    }
    // The reader's end, open before the writer comes, drained once it has.
    const int readEnd =
        node == "read pipe" ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    const fs::file_type before = fs::symlink_status(path).type();
    const std::string content(100'000, 'x'); // more than a pipe holds at once

    tw::FileReplacement file(path, tw::FileReplacement::Nodes::WriteInto);
    std::string received;
    std::thread drain;
    // The flag is cleared so that read waits for data; left on, it would fail on an empty pipe and
    // end the loop early.
    if (readEnd >= 0) {
        ::fcntl(readEnd, F_SETFL, O_RDONLY);
        // A pipe without a writer reads as ended, so the thread starts after the replacement is
        // set up. It has to run beside the write, because 100,000 bytes do not fit in the pipe and
        // the writer would wait forever for someone to empty it.
        drain = std::thread([&] {
            char block[4096];
            for (ssize_t n; (n = ::read(readEnd, block, sizeof block)) > 0;)
                received.append(block, static_cast<std::size_t>(n));
        });
    }
    // The result is not checked, since some rows are meant to fail. An error met here has to be
    // remembered and returned by commit.
    file.write(content);
    const tw::FileWrite written = file.commit();
    if (drain.joinable()) {
        // The thread ends when the last write end is closed. The replacement is still in scope, so
        // commit itself has to close the pipe, or this would never return. After the join,
        // received can be read without a race.
        drain.join();
        ::close(readEnd);
        QCOMPARE(received.size(), content.size());
    }
    QCOMPARE(QString::fromStdString(written.error), error);
    QCOMPARE(written.ok, error.isEmpty());
    // The node must still be a device or a pipe; a regular file in its place would mean it had
    // been replaced.
    QCOMPARE(fs::symlink_status(path).type(), before);
    QCOMPARE(others(dir.path().toStdString(), {"out.csv"}), QStringList());
    // The settings writer still refuses them.
    QCOMPARE(tw::replaceRegularFile(path, "x").error, std::string("not a regular file"));
}

void TestRegularFile::replacementKeepsOwnerGroupAndMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("settingsWriter");
    // Both writers get a read-only row. Root is not held back by the mode, so the write goes
    // through, and the new file must end up read-only again.
    QTest::newRow("export over a read-only file") << 0444 << false;
    QTest::newRow("export over 0640") << 0640 << false;
    QTest::newRow("settings over a read-only file") << 0444 << true;
    QTest::newRow("settings over 0600") << 0600 << true;
}

void TestRegularFile::replacementKeepsOwnerGroupAndMode() {
    QFETCH(int, mode);
    QFETCH(bool, settingsWriter);
    if (::geteuid() != 0)
        QSKIP("only root writes over another user's file");
    QTemporaryDir dir;
    const fs::path path = dir.filePath("target").toStdString();
    writeFile(path, "old");
    QCOMPARE(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
    // A file made by root belongs to root, so the new file shows another owner and group only if
    // they are carried over on purpose.
    QCOMPARE(::chown(path.c_str(), tw::test::NobodyId, tw::test::NobodyId), 0);

    if (settingsWriter) {
        QVERIFY(tw::replaceRegularFile(path, "new"));
    } else {
        // The export path writes in steps and needs commit at the end, while the settings writer
        // does it in one call.
        tw::FileReplacement file(path, tw::FileReplacement::Nodes::WriteInto);
        QVERIFY(file.write("new"));
        QVERIFY(file.commit());
    }
    struct stat info {};
    QCOMPARE(::stat(path.c_str(), &info), 0);
    QCOMPARE(readBytes(path), QByteArray("new"));
    QCOMPARE(info.st_uid, tw::test::NobodyId);
    QCOMPARE(info.st_gid, tw::test::NobodyId);
    QCOMPARE(int(info.st_mode & 07777), mode);
}

void TestRegularFile::unfinishedReplacementLeavesTheOldFile() {
    QTemporaryDir dir;
    const fs::path path = dir.filePath("out.csv").toStdString();
    writeFile(path, "old");
    {
        tw::FileReplacement file(path, tw::FileReplacement::Nodes::WriteInto);
        // The write succeeds but commit is not called, so leaving the block must discard the new
        // content and its temporary file.
        QVERIFY(file.write("half of the new"));
    } // a read error stopped the caller
    QCOMPARE(readBytes(path), QByteArray("old"));
    QCOMPARE(others(dir.path().toStdString(), {"out.csv"}), QStringList());
}

void TestRegularFile::borrowedDescriptorStaysOpen() {
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    {
        // Built from a descriptor instead of a path, the object borrows it: neither commit nor the
        // destructor may close it.
        tw::FileReplacement out(fds[1]);
        QVERIFY(out.write("to stdout"));
        QVERIFY(out.commit());
    }
    // If the descriptor had been closed, this write would fail with -1.
    QVERIFY(::write(fds[1], "!", 1) == 1); // still open
    ::close(fds[1]);
    // Zeroed and larger than the text, so the bytes read are followed by a null and can be taken
    // as a C string.
    char buffer[32] = {};
    // Nine bytes from the replacement and one from the direct write, in that order. Data still
    // held back at commit would be missing here.
    QCOMPARE(::read(fds[0], buffer, sizeof buffer), ssize_t(10));
    QCOMPARE(QByteArray(buffer), QByteArray("to stdout!"));
    ::close(fds[0]);
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regular_file.moc"
