// The FTP window headless: connect, list, navigate with the back history, rows and
// icons against pyftpdlib; the name-based fallback against a scripted server; the
// local list.
#include "fakeftpserver.h"
#include "ftpform_fixture.h"
#include "ftptestserver.h"
#include "util/dialogs.h"
#include "util/paths.h"
#include "util/settingsstore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

QTreeWidgetItem* row(TFTPForm& form, const QString& caption)
{
    QTreeWidget* list = ftpControl<QTreeWidget>(form, "lvFiles");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(TFTPForm::ColName) == caption)
            return list->topLevelItem(i);
    }
    return nullptr;
}

int icon(QTreeWidgetItem* item)
{
    return item ? item->data(TFTPForm::ColName, TFTPForm::kIconRole).toInt() : -1;
}

// An icon theme as a desktop has one (the offscreen platform knows no theme folders).
void useDesktopIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QStringLiteral("/usr/share/icons")))
        QIcon::setThemeSearchPaths(paths << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

// The theme name of a row's icon (file types' icons come from the desktop's icon theme).
QString iconName(QTreeWidgetItem* item)
{
    return item ? item->icon(TFTPForm::ColName).name() : QStringLiteral("<no row>");
}

// A German locale for dates and thousands separators, restored afterwards.
struct GermanLocale
{
    QLocale previous;
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(previous); }
};

} // namespace

TEST(TFTPForm, ConnectListNavigateAndDisconnect)
{
    GermanLocale german;
    ScriptedDialogs dialogs;
    DialogServiceGuard guard(&dialogs);
    FtpTestServer server(FtpTestServer::Kind::Pyftpdlib);
    ASSERT_TRUE(server.start()) << server.reason().toStdString();
    const QString root = server.root();
    QDir(root).mkpath(QStringLiteral("image1"));
    writeFile(root + QStringLiteral("/image1/tn_0001.jpg"), 5);
    writeFile(root + QStringLiteral("/index.htm"), 10);
    writeFile(root + QStringLiteral("/PHOTO.JPG"), 0);
    writeFile(root + QStringLiteral("/a.jpeg"), 1);
    writeFile(root + QStringLiteral("/archive.tar.gz"), 2);
    writeFile(root + QStringLiteral("/zz.txt"), 1234567);

    useDesktopIconTheme();
    TFTPForm form;
    EXPECT_EQ(statusPanel(form, 0)->text(), QStringLiteral("Offline"));
    EXPECT_FALSE(ftpControl<QAction>(form, "actRefresh")->isEnabled());
    ftpControl<QComboBox>(form, "edFtpServer")
        ->setEditText(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    ftpControl<QLineEdit>(form, "edFtpUser")->setText(server.user());
    ftpControl<QLineEdit>(form, "edFtpPw")->setText(server.password());
    ftpControl<QAction>(form, "actConnectDisconnect")->trigger();

    ASSERT_TRUE(form.ftp().connected()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(statusPanel(form, 0)->text(), QStringLiteral("Online"));
    EXPECT_EQ(statusPanel(form, 3)->text(), QStringLiteral("TimeOut: 30000"));
    EXPECT_EQ(ftpControl<QTimer>(form, "Timer1")->interval(), 15000);
    EXPECT_EQ(ftpControl<QLabel>(form, "lServer")->text(), QStringLiteral("UNIX Type: L8"));
    EXPECT_EQ(ftpControl<QLabel>(form, "lFtpPath")->text(), QStringLiteral(" Server: /"));
    EXPECT_EQ(ftpControl<QAction>(form, "actConnectDisconnect")->text(),
              QStringLiteral("Disconnect"));
    EXPECT_FALSE(ftpControl<QAction>(form, "actBack")->isEnabled());
    EXPECT_FALSE(ftpControl<QComboBox>(form, "edFtpServer")->isEnabled());
    EXPECT_TRUE(ftpControl<QPushButton>(form, "btUpload")->isEnabled());
    EXPECT_EQ(form.getAdresse(),
              QStringLiteral("ftp://lumi:ge:heim pw@127.0.0.1:%1").arg(server.port()));
    // The log holds the dialogue, never the password.
    bool sawPass = false;
    for (int i = 0; i < ftpControl<QListWidget>(form, "lbStatus")->count(); ++i) {
        const QString line = ftpControl<QListWidget>(form, "lbStatus")->item(i)->text();
        EXPECT_FALSE(line.contains(QStringLiteral("heim"))) << line.toStdString();
        sawPass = sawPass || line == QLatin1String("PASS ****");
    }
    EXPECT_TRUE(sawPass);

    // At "/": no up row, folders first, the icons of the file types, sizes grouped.
    ASSERT_EQ(ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItemCount(), 6);
    QTreeWidgetItem* first = ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItem(0);
    EXPECT_EQ(first->text(TFTPForm::ColName), QStringLiteral("image1"));
    EXPECT_EQ(first->text(TFTPForm::ColDate), QStringLiteral("<dir>"));
    EXPECT_EQ(icon(first), 1);
    EXPECT_EQ(iconName(first), QStringLiteral("folder"));
    EXPECT_EQ(iconName(row(form, QStringLiteral("index.htm"))), QStringLiteral("text-html"));
    EXPECT_EQ(iconName(row(form, QStringLiteral("PHOTO.JPG"))), QStringLiteral("image-x-generic"));
    EXPECT_EQ(iconName(row(form, QStringLiteral("a.jpeg"))), QStringLiteral("image-x-generic"));
    EXPECT_EQ(iconName(row(form, QStringLiteral("archive.tar.gz"))),
              QStringLiteral("package-x-generic"));
    EXPECT_EQ(iconName(row(form, QStringLiteral("zz.txt"))), QStringLiteral("text-x-generic"));
    for (const char* name : {"index.htm", "PHOTO.JPG", "zz.txt"})
        EXPECT_EQ(icon(row(form, QLatin1String(name))), int(TFTPForm::RowKind::File)) << name;
    EXPECT_EQ(row(form, QStringLiteral("zz.txt"))->text(TFTPForm::ColSize),
              QStringLiteral("1.234.567"));
    EXPECT_EQ(row(form, QStringLiteral("PHOTO.JPG"))->text(TFTPForm::ColSize), QStringLiteral("0"));

    // Double click on a folder: into it, with the up row first and Back enabled.
    ftpControl<QTreeWidget>(form, "lvFiles")->setCurrentItem(first);
    form.lvFilesDblClick();
    EXPECT_EQ(remoteFolder(form), QStringLiteral("/image1"));
    EXPECT_EQ(ftpControl<QComboBox>(form, "edFtpPath")->currentText(), QStringLiteral("/image1"));
    ASSERT_EQ(ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItemCount(), 2);
    EXPECT_EQ(ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItem(0)->text(TFTPForm::ColName),
              QStringLiteral(".."));
    EXPECT_EQ(icon(ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItem(0)), 0);
    EXPECT_TRUE(ftpControl<QAction>(form, "actBack")->isEnabled());
    EXPECT_EQ(ftpControl<QComboBox>(form, "edFtpPath")->itemText(0), QStringLiteral("/"));

    // Double click on "..": the parent.
    ftpControl<QTreeWidget>(form, "lvFiles")
        ->setCurrentItem(ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItem(0));
    form.lvFilesDblClick();
    EXPECT_EQ(remoteFolder(form), QStringLiteral("/"));
    // Back returns to /image1 and drops that history entry.
    EXPECT_EQ(ftpControl<QComboBox>(form, "edFtpPath")->count(), 2);
    ftpControl<QAction>(form, "actBack")->trigger();
    EXPECT_EQ(remoteFolder(form), QStringLiteral("/image1"));
    EXPECT_EQ(ftpControl<QComboBox>(form, "edFtpPath")->count(), 1);
    // Home goes to "/"; Back then returns to the folder before.
    ftpControl<QAction>(form, "actHome")->trigger();
    EXPECT_EQ(remoteFolder(form), QStringLiteral("/"));
    ftpControl<QAction>(form, "actBack")->trigger();
    EXPECT_EQ(remoteFolder(form), QStringLiteral("/image1"));
    ftpControl<QAction>(form, "actChangeDirUP")->trigger();
    EXPECT_EQ(remoteFolder(form), QStringLiteral("/"));
    // GO with a typed folder; a refused one shows the error and keeps the list.
    ftpControl<QComboBox>(form, "edFtpPath")->setEditText(QStringLiteral("image1"));
    ftpControl<QPushButton>(form, "btnGo")->click();
    EXPECT_EQ(remoteFolder(form), QStringLiteral("/image1"));
    EXPECT_TRUE(dialogs.entries().isEmpty())
        << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    ftpControl<QComboBox>(form, "edFtpPath")->setEditText(QStringLiteral("/missing"));
    ftpControl<QPushButton>(form, "btnGo")->click();
    ASSERT_EQ(dialogs.entries().size(), 1);
    EXPECT_EQ(dialogs.entries()[0].type, DialogType::Error);
    EXPECT_EQ(ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItemCount(), 2);

    // Disconnect.
    ftpControl<QAction>(form, "actConnectDisconnect")->trigger();
    EXPECT_FALSE(form.ftp().connected());
    EXPECT_EQ(statusPanel(form, 0)->text(), QStringLiteral("Offline"));
    EXPECT_EQ(statusPanel(form, 3)->text(), QString());
    EXPECT_EQ(ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItemCount(), 0);
    EXPECT_EQ(ftpControl<QLabel>(form, "lFtpPath")->text(), QStringLiteral(" Server: "));
    EXPECT_TRUE(ftpControl<QComboBox>(form, "edFtpServer")->isEnabled());
    EXPECT_FALSE(ftpControl<QPushButton>(form, "btnGo")->isEnabled());

    // An empty address disables Connect.
    ftpControl<QComboBox>(form, "edFtpServer")->setEditText(QString());
    EXPECT_FALSE(ftpControl<QAction>(form, "actConnectDisconnect")->isEnabled());
    ftpControl<QComboBox>(form, "edFtpServer")->setEditText(QStringLiteral("x"));
    EXPECT_TRUE(ftpControl<QAction>(form, "actConnectDisconnect")->isEnabled());
}

TEST(TFTPForm, UnreadableListingFallsBackToNamesSizeAndTime)
{
    GermanLocale german;
    ScriptedDialogs dialogs;
    DialogServiceGuard guard(&dialogs);
    const FakeFtpScenario scenario = FakeFtpScenario::load(
        {QStringLiteral("opening/login"), QStringLiteral("session/window-unreadable-listing")});
    FakeFtpServer server(scenario.script());
    TFTPForm form;
    ftpControl<QComboBox>(form, "edFtpServer")
        ->setEditText(QStringLiteral("ftp://joe:secret@127.0.0.1:%1").arg(server.port()));
    form.setReplyTimeout(5000);
    ftpControl<QAction>(form, "actConnectDisconnect")->trigger();
    EXPECT_EQ(server.failure(), QString());
    EXPECT_TRUE(dialogs.entries().isEmpty())
        << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    QStringList captions;
    for (int i = 0; i < ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItemCount(); ++i)
        captions
            << ftpControl<QTreeWidget>(form, "lvFiles")->topLevelItem(i)->text(TFTPForm::ColName);
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral(".."), QStringLiteral("extra"), QStringLiteral("sub"),
                           QStringLiteral("file.txt"), QStringLiteral("nosize.txt")}));
    EXPECT_EQ(row(form, QStringLiteral("sub"))->text(TFTPForm::ColDate), QStringLiteral("<dir>"));
    QTreeWidgetItem* file = row(form, QStringLiteral("file.txt"));
    EXPECT_EQ(file->text(TFTPForm::ColSize), QStringLiteral("4.200"));
    const QDateTime local = QDateTime(QDate(2024, 1, 15), QTime(10, 30), Qt::UTC).toLocalTime();
    EXPECT_TRUE(file->text(TFTPForm::ColDate).startsWith(QStringLiteral("15.01.24")))
        << file->text(TFTPForm::ColDate).toStdString() << " " << local.toString().toStdString();
    QTreeWidgetItem* nosize = row(form, QStringLiteral("nosize.txt"));
    EXPECT_EQ(nosize->text(TFTPForm::ColSize), QString());
    EXPECT_EQ(nosize->text(TFTPForm::ColDate),
              QLocale().toString(QDate(1899, 12, 30), QLocale::ShortFormat));
}

TEST(TFTPForm, ReadFilesListsOnlyFilesOnceWithRelativeNames)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("image1"));
    writeFile(dir.filePath(QStringLiteral("index.htm")), 1);
    writeFile(dir.filePath(QStringLiteral("font.css")), 1);
    writeFile(dir.filePath(QStringLiteral("image1/tn_0001.jpg")), 1);

    useDesktopIconTheme();
    TFTPForm form;
    form.setQuellPath(dir.path());
    form.ReadFiles(QString(), QString());
    QStringList entries, icons;
    for (int i = 0; i < ftpControl<QListWidget>(form, "Quelle")->count(); ++i) {
        entries << ftpControl<QListWidget>(form, "Quelle")->item(i)->text();
        icons << ftpControl<QListWidget>(form, "Quelle")->item(i)->icon().name();
        EXPECT_EQ(ftpControl<QListWidget>(form, "Quelle")->item(i)->checkState(), Qt::Checked);
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("font.css"), QStringLiteral("index.htm")}));
    EXPECT_EQ(icons, (QStringList{QStringLiteral("text-x-generic"), QStringLiteral("text-html")}));

    form.ReadFiles(dir.filePath(QStringLiteral("image1")), QStringLiteral("a"));
    form.ReadFiles(dir.filePath(QStringLiteral("image1")), QStringLiteral("a"));
    ASSERT_EQ(ftpControl<QListWidget>(form, "Quelle")->count(), 3);
    EXPECT_EQ(ftpControl<QListWidget>(form, "Quelle")->item(2)->text(),
              QStringLiteral("image1/tn_0001.jpg"));

    form.btUnselClick();
    EXPECT_EQ(ftpControl<QListWidget>(form, "Quelle")->item(0)->checkState(), Qt::Unchecked);
    form.ReadFiles(QString(), QStringLiteral("x"));
    EXPECT_EQ(ftpControl<QListWidget>(form, "Quelle")->count(), 2);
}

TEST(TFTPForm, FailingKeepAliveStopsTheTimerAndGoesOffline)
{
    ScriptedDialogs dialogs;
    DialogServiceGuard guard(&dialogs);
    const FakeFtpScenario scenario =
        FakeFtpScenario::load({QStringLiteral("opening/login"), QStringLiteral("opening/window"),
                               QStringLiteral("session/window-keep-alive-421")});
    FakeFtpServer server(scenario.script());
    TFTPForm form;
    connectToScript(form, server.port(), 4000);
    ASSERT_TRUE(form.ftp().connected());
    EXPECT_TRUE(ftpControl<QTimer>(form, "Timer1")->isActive());
    EXPECT_EQ(ftpControl<QTimer>(form, "Timer1")->interval(), 2000);
    EXPECT_EQ(statusPanel(form, 3)->text(), QStringLiteral("TimeOut: 4000"));

    form.Timer1Timer(); // NOOP answered
    EXPECT_TRUE(ftpControl<QTimer>(form, "Timer1")->isActive());
    form.Timer1Timer(); // 421: quietly offline
    EXPECT_FALSE(ftpControl<QTimer>(form, "Timer1")->isActive());
    EXPECT_FALSE(form.ftp().connected());
    EXPECT_EQ(statusPanel(form, 0)->text(), QStringLiteral("Offline"));
    EXPECT_TRUE(dialogs.entries().isEmpty());
    EXPECT_EQ(server.failure(), QString());
}

TEST(TFTPForm, StoredFieldsFollowTheIniLevel)
{
    QTemporaryDir data;
    setDataFoldersForTest(data.path(), data.path());
    const QString section = QStringLiteral("FTP");
    {
        TFTPForm form; // Ini = 0: the settings store stays untouched
        form.show();
        ftpControl<QComboBox>(form, "edFtpServer")->setEditText(QStringLiteral("host"));
        form.close();
        EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files).isEmpty());
    }
    {
        TFTPForm form;
        form.setIni(1);
        form.show();
        ftpControl<QComboBox>(form, "edFtpServer")->setEditText(QStringLiteral("ftp.example.org"));
        ftpControl<QLineEdit>(form, "edFtpUser")->setText(QStringLiteral("joe"));
        ftpControl<QLineEdit>(form, "edFtpPw")->setText(QStringLiteral("secret"));
        ftpControl<QComboBox>(form, "edFtpPath")->setEditText(QStringLiteral("/web"));
        ftpControl<QCheckBox>(form, "edFtpActive")->setChecked(true);
        ftpControl<QComboBox>(form, "edFtpTls")->setCurrentIndex(1);
        form.close();
        EXPECT_EQ(readSetting(section, QStringLiteral("Server")),
                  QStringLiteral("ftp.example.org"));
        EXPECT_EQ(readSetting(section, QStringLiteral("User")), QStringLiteral("joe"));
        EXPECT_EQ(readSetting(section, QStringLiteral("Path")), QStringLiteral("/web"));
        EXPECT_EQ(readSetting(section, QStringLiteral("Pw")), QString());
        EXPECT_EQ(readSetting(section, QStringLiteral("Tls")), QStringLiteral("1"));
    }
    {
        TFTPForm form;
        form.setIni(2);
        form.show(); // reads the stored fields
        EXPECT_EQ(ftpControl<QComboBox>(form, "edFtpServer")->currentText(),
                  QStringLiteral("ftp.example.org"));
        EXPECT_EQ(ftpControl<QComboBox>(form, "edFtpPath")->currentText(), QStringLiteral("/web"));
        EXPECT_TRUE(ftpControl<QCheckBox>(form, "edFtpActive")->isChecked());
        EXPECT_EQ(ftpControl<QComboBox>(form, "edFtpTls")->currentIndex(), 1);
        ftpControl<QLineEdit>(form, "edFtpPw")->setText(QStringLiteral("secret"));
        form.close();
        EXPECT_EQ(readSetting(section, QStringLiteral("Pw")), QStringLiteral("secret"));
    }
}

TEST(TFTPForm, ReturnInThePasswordFieldConnectsAndInThePathFieldIsGo)
{
    ScriptedDialogs dialogs;
    DialogServiceGuard guard(&dialogs);
    FtpTestServer server(FtpTestServer::Kind::Pyftpdlib);
    ASSERT_TRUE(server.start()) << server.reason().toStdString();
    QDir(server.root()).mkpath(QStringLiteral("web"));
    TFTPForm form;
    const auto pressReturn = [](QWidget* field) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
    };
    form.findChild<QComboBox*>(QStringLiteral("edFtpServer"))
        ->setEditText(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    form.findChild<QLineEdit*>(QStringLiteral("edFtpUser"))->setText(server.user());
    auto* password = form.findChild<QLineEdit*>(QStringLiteral("edFtpPw"));
    password->setText(server.password());
    pressReturn(password);
    ASSERT_TRUE(form.ftp().connected()) << dialogs.texts().join(u'\n').toStdString();

    auto* path = form.findChild<QComboBox*>(QStringLiteral("edFtpPath"));
    path->setEditText(QStringLiteral("/web"));
    pressReturn(path->lineEdit());
    EXPECT_EQ(remoteFolder(form), QStringLiteral("/web"));
    EXPECT_TRUE(form.ftp().connected()); // no button took the key as well
    EXPECT_TRUE(dialogs.entries().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
}
