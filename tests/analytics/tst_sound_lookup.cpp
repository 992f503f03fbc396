// SPDX-License-Identifier: GPL-3.0-or-later
// Where alert sounds come from: real files in real folders.

#include "AnalyticsFixture.h"
#include "SoundLookup.h"

#include <QTest>

using tw::test::AnalyticsFixture;

namespace {

// Checks in which folder a sound file is found, and which of the needed sounds are reported as
// missing, using real files in temporary directories. The folders are tried in a fixed order:
// working directory, user folder, installed folder. The values here are separate bits, so a data
// row can combine several for the files present and name one as the winner. Further tests follow
// the lookup through an alert to the recording platform, check the user folder's dependence on the
// environment, and look for the sounds that belong to the build tree.
enum Folder { Working = 1, User = 2, Installed = 4, Dangling = 8 };

// A failed QVERIFY marks the test as failed but leaves only this helper; the calling test runs on.
void touch(const QString& path) {
    // Opening a file does not create the folders above it, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // Keeps the value and whether there was one, since qgetenv() gives an empty array both for an
    // unset variable and for an empty one.
    explicit EnvGuard(const char* name)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {}
    ~EnvGuard() {
        // A variable that was unset before is removed again and not left behind as empty.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, at the end of its own life.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the guard; the tests pass string
    // literals.
    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace

class TestSoundLookup : public QObject {
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void userFolderFollowsXdgDataHome();
    void alertPlaysTheFirstFound();
    void missingSounds_data();
    void missingSounds();
    void missingLiquidationSound_data();
    void missingLiquidationSound();
    void buildTreeHasItsSounds();
};

void TestSoundLookup::order_data() {
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("winner"); // 0: silence
    QTest::newRow("working dir only") << int(Working) << int(Working);
    // A file in all three folders: the first in the order wins.
    QTest::newRow("working dir wins") << (Working | User | Installed) << int(Working);
    QTest::newRow("working dir before installed") << (Working | Installed) << int(Working);
    QTest::newRow("user next") << (User | Installed) << int(User);
    QTest::newRow("user only") << int(User) << int(User);
    QTest::newRow("installed last") << int(Installed) << int(Installed);
    QTest::newRow("none: silence") << 0 << 0;
    // The link carries the right name but its target does not exist, so it has to be passed over
    // in favour of the installed file.
    QTest::newRow("dangling link in working dir") << (Dangling | Installed) << int(Installed);
}

void TestSoundLookup::order() {
    QFETCH(int, present);
    QFETCH(int, winner);
    QTemporaryDir root;
    // The fields are given in the order of the search: working, user, installed.
    const tw::SoundFolders folders{root.filePath("work").toStdString(),
                                   root.filePath("data/tidewatch/sounds").toStdString(),
                                   root.filePath("usr/share/tidewatch/sounds").toStdString()};
    // Made in every case, because the dangling link needs a folder to stand in even when no file
    // was put there.
    QDir().mkpath(root.filePath("work"));
    const QString name = "Level3Bear.wav";
    if (present & Working)
        touch(root.filePath("work/" + name));
    if (present & User)
        touch(root.filePath("data/tidewatch/sounds/" + name));
    if (present & Installed)
        touch(root.filePath("usr/share/tidewatch/sounds/" + name));
    if (present & Dangling)
        QVERIFY(QFile::link(root.filePath("gone.wav"), root.filePath("work/" + name)));

    // A hit in the working directory comes back as the bare name, one in the other two folders
    // with its full path.
    const std::optional<std::string> found = tw::findSound(name.toStdString(), folders);
    switch (winner) {
    case Working: // as the player resolves it: against the working directory
        QCOMPARE(found, std::optional<std::string>(name.toStdString()));
        break;
    case User:
        QCOMPARE(found, root.filePath("data/tidewatch/sounds/" + name).toStdString());
        break;
    case Installed:
        QCOMPARE(found, root.filePath("usr/share/tidewatch/sounds/" + name).toStdString());
        break;
    default:
        QCOMPARE(found, std::nullopt);
    }
    // Another name is found nowhere.
    QCOMPARE(tw::findSound("long.wav", folders), std::nullopt);
}

// Only paths are compared, so none of these folders has to exist.
void TestSoundLookup::userFolderFollowsXdgDataHome() {
    // The guards come before the first change and restore both variables even when a failed
    // comparison leaves the test early.
    const EnvGuard xdg("XDG_DATA_HOME");
    const EnvGuard home("HOME");
    qputenv("XDG_DATA_HOME", "/srv/data");
    QCOMPARE(tw::soundFolders().user, std::filesystem::path("/srv/data/tidewatch/sounds"));
    // Unset or relative: the default below the home folder.
    qputenv("HOME", "/home/trader");
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(tw::soundFolders().user,
             std::filesystem::path("/home/trader/.local/share/tidewatch/sounds"));
    qputenv("XDG_DATA_HOME", "relative/data");
    QCOMPARE(tw::soundFolders().user,
             std::filesystem::path("/home/trader/.local/share/tidewatch/sounds"));
}

void TestSoundLookup::alertPlaysTheFirstFound() {
    const EnvGuard xdg("XDG_DATA_HOME");
    QTemporaryDir data;
    // Set before the fixture is built, so the lookup finds the temporary user folder whether it
    // reads the variable at the start or at each alert.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString userFile = data.filePath("tidewatch/sounds/short.wav");
    touch(userFile);

    AnalyticsFixture fx;
    fx->playTradingViewAlert("short.wav", false, QString());
    // No long.wav was created, and this call is expected to add nothing to the recorded sounds.
    fx->playTradingViewAlert("long.wav", false, QString());
    QCOMPARE(fx.platform.sounds, QStringList{userFile});

    // The user's own file in the working directory wins.
    touch(fx.dir.filePath("short.wav"));
    fx.platform.sounds.clear();
    // The file appeared after the fixture was built and is still found, so the lookup has to be
    // made afresh for each alert.
    fx->playTradingViewAlert("short.wav", false, QString());
    QCOMPARE(fx.platform.sounds, QStringList{"short.wav"});
}

// A level that is on needs two files, Bull and Bear; the chart signals need long.wav and
// short.wav.
void TestSoundLookup::missingSounds_data() {
    QTest::addColumn<bool>("muted");
    QTest::addColumn<int>("levels"); // bit n-1: level n on
    QTest::addColumn<bool>("chartSignals");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("nothing on") << false << 0 << false << QStringList() << QStringList();
    // 0b00100 has only bit 2 set, which is level 3.
    QTest::newRow("level 3 on") << false << 0b00100 << false << QStringList()
                                << QStringList{"Level3Bull.wav", "Level3Bear.wav"};
    QTest::newRow("level 3, bull there")
        << false << 0b00100 << false << QStringList{"Level3Bull.wav"}
        << QStringList{"Level3Bear.wav"};
    // Muting removes the need for all level sounds, but, as the next row shows, not for the
    // signals.
    QTest::newRow("muted levels need nothing")
        << true << 0b11111 << false << QStringList() << QStringList();
    QTest::newRow("signals sound when muted")
        << true << 0b11111 << true << QStringList{"long.wav"} << QStringList{"short.wav"};
    // 0b10001 stands for levels 1 and 5. The lists are compared in order: by level, Bull before
    // Bear, then long and short.
    QTest::newRow("levels 1 and 5 and the signals")
        << false << 0b10001 << true << QStringList{"Level5Bear.wav"}
        << QStringList{"Level1Bull.wav", "Level1Bear.wav", "Level5Bull.wav", "long.wav",
                       "short.wav"};
}

void TestSoundLookup::missingSounds() {
    QFETCH(bool, muted);
    QFETCH(int, levels);
    QFETCH(bool, chartSignals);
    QFETCH(QStringList, present);
    QFETCH(QStringList, missing);
    QTemporaryDir dir;
    // No row may list short.wav as present, because a folder of that name is created next and that
    // would fail.
    for (const QString& name : present)
        touch(dir.filePath(name));
    // A folder of that name is no sound.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("short.wav")));
    tw::SoundNeeds needs;
    needs.muted = muted;
    // Level n is bit n - 1 in the column and index n - 1 in the needs: level 3 tests 1 << 2 and
    // fills levels[2].
    for (int level = 1; level <= 5; ++level)
        needs.levels[std::size_t(level - 1)] = (levels & (1 << (level - 1))) != 0;
    needs.longSignal = needs.shortSignal = chartSignals;
    // Only the working folder is named, so sounds installed on the machine cannot hide a missing
    // one.
    const tw::SoundFolders folders{dir.path().toStdString(), {}, {}};
    QStringList got;
    for (const std::string& name : tw::missingSounds(needs, folders))
        got << QString::fromStdString(name);
    QCOMPARE(got, missing);
}

// The sound is needed only when liquidations are followed and the alerts are not muted.
void TestSoundLookup::missingLiquidationSound_data() {
    QTest::addColumn<bool>("followed"); // [liquidations] has a market
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QStringList>("missing");
    const QStringList liquidation{"liquidation.wav"};
    QTest::newRow("not followed: not needed") << false << false << false << QStringList();
    QTest::newRow("followed, missing") << true << false << false << liquidation;
    QTest::newRow("followed, there") << true << false << true << QStringList();
    QTest::newRow("muted like the levels") << true << true << false << QStringList();
}

void TestSoundLookup::missingLiquidationSound() {
    QFETCH(bool, followed);
    QFETCH(bool, muted);
    QFETCH(bool, present);
    QFETCH(QStringList, missing);
    QTemporaryDir dir;
    if (present)
        touch(dir.filePath(QStringLiteral("liquidation.wav")));
    // The levels and signals keep their defaults, and the rows expect no other name than
    // liquidation.wav to be reported.
    tw::SoundNeeds needs;
    needs.muted = muted;
    needs.liquidations = followed;
    QStringList got;
    for (const std::string& name : tw::missingSounds(needs, {dir.path().toStdString(), {}, {}}))
        got << QString::fromStdString(name);
    QCOMPARE(got, missing);
}

// Asks for every sound there is, so a new one that does not reach the build tree's folder fails
// here.
void TestSoundLookup::buildTreeHasItsSounds() {
    // The program in the build tree looks where an installed one does.
    const std::filesystem::path folder = tw::installedSoundFolder(TW_PROGRAM);
    tw::SoundNeeds everything;
    everything.levels.fill(true);
    everything.longSignal = everything.shortSignal = true;
    everything.liquidations = true;
    const QTemporaryDir empty;
    // The working folder is empty and no user folder is given, so only the folder worked out from
    // TW_PROGRAM can supply the files.
    const auto missing = tw::missingSounds(everything, {empty.path().toStdString(), {}, folder});
    // Prints the folder that was searched when a sound is missing.
    QVERIFY2(missing.empty(), folder.c_str());
}

QTEST_MAIN(TestSoundLookup)
#include "tst_sound_lookup.moc"
