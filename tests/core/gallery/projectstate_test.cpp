// SaveParam and LoadParam without a file: start settings, reading rules, the close query.
#include "gallery/projectstate.h"

#include "util/error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList linesOf(const char16_t* text)
{
    return QString::fromUtf16(text).split(u'\n');
}

// The full text of an untouched new project.
const QStringList kNewProject = linesOf(u"[Param]\n"
                                        "PicDatBez=0\n"
                                        "TnWidth=150\n"
                                        "TnHeight=100\n"
                                        "TnPraefix=tn_\n"
                                        "PicModifi=1\n"
                                        "PicWidth=600\n"
                                        "PicHeight=400\n"
                                        "Qual=80\n"
                                        "Hell=0\n"
                                        "Kontr=0\n"
                                        "Satt=0\n"
                                        "Red=0\n"
                                        "Green=0\n"
                                        "Blue=0\n"
                                        "Black=0\n"
                                        "Old=0\n"
                                        "BildTextH=0\n"
                                        "BildTextV=0\n"
                                        "BildTextL=0\n"
                                        "BildTextT=0\n"
                                        "BildFont=Arial,I,9,-16777208\n"
                                        "WZH=0\n"
                                        "WZV=0\n"
                                        "WZL=0\n"
                                        "WZT=0\n"
                                        "WZTrans=50\n"
                                        "WZSize=100\n"
                                        "Titel=Lumivista\n"
                                        "BGColor=0\n"
                                        "TitelFont=Tahoma,B,20,65535\n"
                                        "Font=Tahoma,B,12,65535\n"
                                        "NaviFont=Tahoma,B,12,65535\n"
                                        "Col=4\n"
                                        "Row=4\n"
                                        "Rahmen=1\n"
                                        "PPrior=<---\n"
                                        "PIndex=Index\n"
                                        "PNext=--->\n"
                                        "PTrenn= | \n"
                                        "Index=index\n"
                                        "NewNum=0\n"
                                        "CDImage=0\n"
                                        "[Images]\n"
                                        "[End]\n"
                                        "FtpPath=/\n"
                                        "SmoothScale=1\n"
                                        "MobilePages=1");

ProjectState started()
{
    ProjectState state;
    state.applyStartSettings();
    return state;
}

void load(ProjectState& state, const QStringList& lines)
{
    state.lParam() = ParamList(lines);
    state.LoadParam();
}

} // namespace

TEST(StartSettings, FormValuesBeforeStart)
{
    const ProjectState state;
    EXPECT_EQ(state.intValue(QStringLiteral("TnWidth")), 120);
    EXPECT_EQ(state.intValue(QStringLiteral("Col")), 5);
    EXPECT_EQ(state.textValue(QStringLiteral("Index")), QStringLiteral("index.htm"));
    EXPECT_EQ(state.textValue(QStringLiteral("TnPath")), QStringLiteral("image1"));
    EXPECT_TRUE(state.boolValue(QStringLiteral("PicModifi")));
    EXPECT_EQ(FontToText(state.fontValue(QStringLiteral("Font"))), kWindowFontText);
    EXPECT_EQ(state.lDefault(), startLines());
}

TEST(StartSettings, CompleteTheDefaultList)
{
    ProjectState state = started();
    EXPECT_EQ(state.lDefault(), kNewProject);
    EXPECT_EQ(state.lParam().lines(), kNewProject);
    EXPECT_TRUE(state.lParamOld().isEmpty());
    // Start values replace the form values; a setting without one reads empty.
    EXPECT_EQ(state.textValue(QStringLiteral("TnPath")), QString());
    EXPECT_EQ(state.textValue(QStringLiteral("Index")), QStringLiteral("index"));
    EXPECT_EQ(state.textValue(QStringLiteral("PicPraefix")), QString());
    EXPECT_EQ(state.fontValue(QStringLiteral("BildFont")),
              (FontSpec{QStringLiteral("Arial"), false, true, false, false, 9, -16777208}));
}

TEST(StartSettings, NewProjectRestoresDefaultsAndEmptiesPictures)
{
    ProjectState state = started();
    state.Files().append(QStringLiteral("/p/a.jpg"));
    state.setIntValue(QStringLiteral("Qual"), 20);
    state.setTextValue(QStringLiteral("FtpServer"), QStringLiteral("ftp.example"));
    state.newProject();
    EXPECT_TRUE(state.Files().isEmpty());
    EXPECT_EQ(state.intValue(QStringLiteral("Qual")), 80);
    EXPECT_EQ(state.textValue(QStringLiteral("FtpServer")), QString());
    state.SaveParam();
    EXPECT_EQ(state.lParam().lines(), kNewProject);
}

TEST(LoadParamRules, ClampsToRanges)
{
    ProjectState state = started();
    load(state, {QStringLiteral("Qual=0"), QStringLiteral("Col=0"), QStringLiteral("Rahmen=25"),
                 QStringLiteral("Hell=-300"), QStringLiteral("PicWidth=99999"),
                 QStringLiteral("WZH=7"), QStringLiteral("WZV=-1"),
                 QStringLiteral("BildTextL=-123456"), QStringLiteral("BGColor=-16777208")});
    EXPECT_EQ(state.intValue(QStringLiteral("Qual")), 1);
    EXPECT_EQ(state.intValue(QStringLiteral("Col")), 1);
    EXPECT_EQ(state.intValue(QStringLiteral("Rahmen")), 10);
    EXPECT_EQ(state.intValue(QStringLiteral("Hell")), -255);
    EXPECT_EQ(state.intValue(QStringLiteral("PicWidth")), 4000);
    EXPECT_EQ(state.intValue(QStringLiteral("WZH")), 2);
    EXPECT_EQ(state.intValue(QStringLiteral("WZV")), 0);
    EXPECT_EQ(state.intValue(QStringLiteral("BildTextL")), -123456);
    EXPECT_EQ(state.intValue(QStringLiteral("BGColor")), -16777208);
}

TEST(LoadParamRules, MissingKeysReadEmpty)
{
    ProjectState state = started();
    state.setBoolValue(QStringLiteral("Black"), true);
    const FontSpec fontBefore = state.fontValue(QStringLiteral("Font"));
    load(state, {QStringLiteral("[Param]"), QStringLiteral("Font=")});
    EXPECT_EQ(state.intValue(QStringLiteral("Qual")), 1); // 0, clamped to 1..100
    EXPECT_EQ(state.intValue(QStringLiteral("Row")), 1);
    EXPECT_EQ(state.intValue(QStringLiteral("WZSize")), 0);
    EXPECT_FALSE(state.boolValue(QStringLiteral("Black")));
    EXPECT_FALSE(state.boolValue(QStringLiteral("PicModifi")));
    EXPECT_EQ(state.textValue(QStringLiteral("Titel")), QString());
    EXPECT_EQ(state.textValue(QStringLiteral("PTrenn")), QString());
    // Fonts stay as they were when their key is missing or empty.
    EXPECT_EQ(state.fontValue(QStringLiteral("Font")), fontBefore);
    EXPECT_EQ(state.fontValue(QStringLiteral("BildFont")).name, QStringLiteral("Arial"));
    EXPECT_EQ(state.textValue(QStringLiteral("FtpPath")), QStringLiteral("/"));
    EXPECT_TRUE(state.Files().isEmpty());
}

TEST(LoadParamRules, BooleanWords)
{
    ProjectState state = started();
    for (const char16_t* yes : {u"ja", u"TRUE", u"2"}) {
        load(state, {QStringLiteral("Black=") + QString::fromUtf16(yes)});
        EXPECT_TRUE(state.boolValue(QStringLiteral("Black")));
    }
    for (const char16_t* no : {u"0", u"", u"nein"}) {
        load(state, {QStringLiteral("Black=") + QString::fromUtf16(no)});
        EXPECT_FALSE(state.boolValue(QStringLiteral("Black")));
    }
}

TEST(LoadParamRules, KeysInAnyCaseAndOrder)
{
    ProjectState a = started();
    ProjectState b = started();
    load(a, {QStringLiteral("Qual=90"), QStringLiteral("Titel=T"), QStringLiteral("[Images]"),
             QStringLiteral("/a.jpg")});
    load(b, {QStringLiteral("[Images]"), QStringLiteral("/a.jpg"), QStringLiteral("[End]"),
             QStringLiteral("TITEL=T"), QStringLiteral("qual=90")});
    a.SaveParam();
    b.SaveParam();
    EXPECT_EQ(a.lParam(), b.lParam());
    EXPECT_EQ(b.intValue(QStringLiteral("Qual")), 90);
}

TEST(LoadParamRules, BlankBeforeEqualsIsAnotherKey)
{
    ProjectState state = started();
    load(state, {QStringLiteral("PTrenn = x"), QStringLiteral("Index=index")});
    EXPECT_EQ(state.textValue(QStringLiteral("PTrenn")), QString());
    EXPECT_EQ(state.textValue(QStringLiteral("Index")), QStringLiteral("index"));
}

TEST(LoadParamRules, FontTextWithMissingFields)
{
    ProjectState state = started();
    load(state, {QStringLiteral("BildFont=Verdana"), QStringLiteral("Font=,,14"),
                 QStringLiteral("NaviFont=,u")});
    EXPECT_EQ(state.fontValue(QStringLiteral("BildFont")),
              (FontSpec{QStringLiteral("Verdana"), false, false, false, false, 9, -16777208}));
    EXPECT_EQ(state.fontValue(QStringLiteral("Font")),
              (FontSpec{QStringLiteral("Tahoma"), false, false, false, false, 14, 65535}));
    EXPECT_EQ(state.fontValue(QStringLiteral("NaviFont")),
              (FontSpec{QStringLiteral("Tahoma"), false, false, true, false, 12, 65535}));
}

TEST(SaveParamRules, SectionsOrderAndEmptyValues)
{
    ProjectState state = started();
    state.Files() = {QStringLiteral("C:\\Fotos\\Strand.jpg|Am Meer"),
                     QStringLiteral("C:\\Fotos\\Haus.jpg")};
    state.setTextValue(QStringLiteral("FtpServer"), QStringLiteral("ftp.example"));
    state.setTextValue(QStringLiteral("PicPraefix"), QString());
    state.SaveParam();
    const QStringList& lines = state.lParam().lines();
    EXPECT_EQ(lines.mid(0, 9), kNewProject.mid(0, 9));
    EXPECT_FALSE(state.lParam().contains(QStringLiteral("PicPraefix")));
    EXPECT_FALSE(state.lParam().contains(QStringLiteral("FtpUser")));
    EXPECT_EQ(
        lines.mid(lines.size() - 8),
        (QStringList{QStringLiteral("[Images]"), QStringLiteral("C:\\Fotos\\Strand.jpg|Am Meer"),
                     QStringLiteral("C:\\Fotos\\Haus.jpg"), QStringLiteral("[End]"),
                     QStringLiteral("FtpServer=ftp.example"), QStringLiteral("FtpPath=/"),
                     QStringLiteral("SmoothScale=1"), QStringLiteral("MobilePages=1")}));
}

TEST(SaveParamRules, PasswordTypedIntoTheFtpAddressIsNeverWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.lmv"));
    ProjectState state = started();
    state.setTextValue(QStringLiteral("FtpServer"), QStringLiteral("ftp://alice:s3cret@host:2121"));
    state.SaveParam(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_FALSE(bytes.contains("s3cret")) << bytes.constData();
    EXPECT_TRUE(
        bytes.endsWith("[End]\r\nFtpServer=ftp://host:2121\r\nFtpUser=alice\r\nFtpPath=/\r\n"
                       "SmoothScale=1\r\nMobilePages=1\r\n"))
        << bytes.constData();
    // The open project still logs in with it until the address is changed.
    EXPECT_EQ(state.textValue(QStringLiteral("FtpServer")),
              QStringLiteral("ftp://alice:s3cret@host:2121"));
    EXPECT_FALSE(state.hasUnsavedChanges());

    // Another name in FtpUser stays; the address keeps its own name without the password.
    state.setTextValue(QStringLiteral("FtpUser"), QStringLiteral("bob"));
    state.SaveParam();
    EXPECT_EQ(state.lParam().value(QStringLiteral("FtpServer")),
              QStringLiteral("ftp://alice@host:2121"));
    EXPECT_EQ(state.lParam().value(QStringLiteral("FtpUser")), QStringLiteral("bob"));
}

TEST(SaveParamRules, EncryptionChoiceAfterTheFtpFields)
{
    // A project without the line reads 0 (TLS if available) and is saved without it.
    ProjectState state = started();
    load(state, {u"[Param]"_s, u"[Images]"_s, u"[End]"_s, u"FtpServer=ftp.example"_s});
    EXPECT_EQ(state.settings().ftpTls, 0);
    state.SaveParam();
    EXPECT_EQ(state.lParam().lines().last(), u"FtpPath=/"_s);
    EXPECT_FALSE(state.lParam().contains(u"FtpTls"_s));

    // Chosen, it is written after the FTP fields and reads back.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"p.lmv"_s);
    state.setIntValue(u"FtpTls"_s, 2);
    state.SaveParam(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().endsWith("[End]\r\nFtpServer=ftp.example\r\nFtpPath=/\r\n"
                                         "FtpTls=2\r\n"));
    ProjectState loaded = started();
    loaded.LoadParam(file);
    EXPECT_EQ(loaded.settings().ftpTls, 2);
    EXPECT_FALSE(loaded.hasUnsavedChanges());
    // A value the program does not know reads as the default, never as plain FTP.
    load(loaded, {u"[Param]"_s, u"[Images]"_s, u"[End]"_s, u"FtpTls=3"_s});
    EXPECT_EQ(loaded.settings().ftpTls, 0);
}

TEST(SaveParamRules, UnknownKeysDisappear)
{
    ProjectState state = started();
    load(state, {QStringLiteral("[Param]"), QStringLiteral("Qual=70"), QStringLiteral("Foo=1"),
                 QStringLiteral("[Extra]")});
    state.SaveParam();
    EXPECT_FALSE(state.lParam().contains(QStringLiteral("Foo")));
    EXPECT_FALSE(state.lParam().lines().contains(QStringLiteral("[Extra]")));
    EXPECT_EQ(state.lParam().value(QStringLiteral("Qual")), QStringLiteral("70"));
}

TEST(SaveParamRules, LineBreaksCannotSplitALine)
{
    ProjectState state = started();
    state.setTextValue(QStringLiteral("Titel"), QStringLiteral("a\r\nQual=5"));
    state.Files() = {QStringLiteral("/p/a\nb.jpg|x\ry")};
    state.SaveParam();
    EXPECT_EQ(state.lParam().value(QStringLiteral("Titel")), QStringLiteral("a  Qual=5"));
    EXPECT_EQ(state.lParam().value(QStringLiteral("Qual")), QStringLiteral("80"));
    EXPECT_TRUE(state.lParam().lines().contains(QStringLiteral("/p/a b.jpg|x y")));
}

TEST(TypedAccess, SettersClampAndCheckTypes)
{
    ProjectState state = started();
    state.setIntValue(QStringLiteral("qual"), 500);
    EXPECT_EQ(state.intValue(QStringLiteral("Qual")), 100);
    state.setIntValue(QStringLiteral("WZTrans"), -5);
    EXPECT_EQ(state.intValue(QStringLiteral("WZTrans")), 0);
    EXPECT_EQ(state.valueText(QStringLiteral("BGColor")), QStringLiteral("0"));
    EXPECT_THROW(state.intValue(QStringLiteral("NoSuchKey")), LumiError);
    EXPECT_THROW(state.setTextValue(QStringLiteral("Qual"), QStringLiteral("5")), LumiError);
    EXPECT_THROW(state.setIntValue(QStringLiteral("Titel"), 5), LumiError);
    EXPECT_THROW(state.fontValue(QStringLiteral("Titel")), LumiError);
    // An empty FtpPath is the root folder, as it reads back.
    state.setTextValue(QStringLiteral("FtpPath"), QString());
    EXPECT_EQ(state.textValue(QStringLiteral("FtpPath")), QStringLiteral("/"));
    // A font keeps a form that reads back.
    state.setFontValue(QStringLiteral("Font"),
                       {QStringLiteral("A,B"), false, false, false, false, 0, 1});
    EXPECT_EQ(state.valueText(QStringLiteral("Font")), QStringLiteral("AB,,1,1"));
    state.applyValueText(QStringLiteral("Black"), QStringLiteral("ja"));
    EXPECT_TRUE(state.boolValue(QStringLiteral("Black")));
}

TEST(TypedAccess, SnapshotIsIndependent)
{
    ProjectState state = started();
    const ProjectState snapshot = state;
    state.setIntValue(QStringLiteral("Qual"), 10);
    state.Files().append(QStringLiteral("/a.jpg"));
    EXPECT_EQ(snapshot.intValue(QStringLiteral("Qual")), 80);
    EXPECT_TRUE(snapshot.Files().isEmpty());
}

TEST(TypedAccess, SettingsSnapshotHoldsEveryValue)
{
    ProjectState state = started();
    state.lParam() = ParamList(linesOf(u"Qual=0\nBlack=ja\nBildTextV=2\nBGColor=255\n"
                                       "TitelFont=Arial,I,9,5\nPTrenn= - \nZiel=/out"));
    state.LoadParam();
    const ProjectSettings s = state.settings();
    EXPECT_EQ(s.qual, 1);
    EXPECT_TRUE(s.black);
    EXPECT_FALSE(s.old);
    EXPECT_EQ(s.bildTextV, 2);
    EXPECT_EQ(s.bgColor, 255);
    EXPECT_EQ(s.titelFont, (FontSpec{u"Arial"_s, false, true, false, false, 9, 5}));
    EXPECT_EQ(s.pTrenn, u" - "_s);
    EXPECT_EQ(s.ziel, u"/out"_s);
    EXPECT_EQ(s.ftpPath, u"/"_s);
    EXPECT_EQ(s.tnWidth, 0);
}

TEST(CloseQuery, AsksOnlyForRealChanges)
{
    ProjectState state = started();
    EXPECT_FALSE(state.hasUnsavedChanges());
    state.Files().append(QStringLiteral("/a.jpg"));
    EXPECT_TRUE(state.hasUnsavedChanges());
    state.Files().clear();
    EXPECT_FALSE(state.hasUnsavedChanges());
    state.setIntValue(QStringLiteral("Qual"), 81);
    EXPECT_TRUE(state.hasUnsavedChanges());
}
