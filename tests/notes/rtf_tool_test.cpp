// tarvik-rtf, run as a program on the committed pages and on bad files.
#include "support/fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string fixture(const std::string& name) {
    return std::string(TARVIK_RTF_FIXTURES) + "/" + name;
}

struct Result {
    int status = -1;
    QByteArray out;
};

Result run(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(TARVIK_RTF_TOOL, args);
    EXPECT_TRUE(p.waitForFinished(60'000)) << "tarvik-rtf did not finish";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), p.readAllStandardOutput()};
}

QString path(const std::string& p) {
    return QString::fromStdString(p);
}

TEST(RtfTool, PrintsThePlainText) {
    const Result r = run({"--text", path(fixture("richedit_949.rtf"))});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.toStdString(), "한자 가 시\nabc xyz 漢字 \uF900\n丂\t가\n나\n");
}

TEST(RtfTool, PrintsRunsAsJson) {
    const Result r = run({"--json", path(fixture("libreoffice_written.rtf"))});
    EXPECT_EQ(r.status, 0);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(r.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonArray runs = json.array();
    ASSERT_EQ(runs.size(), 6) << r.out.toStdString();
    const QJsonObject first = runs[0].toObject();
    EXPECT_EQ(first["text"].toString().toStdString(), "가나 漢");
    EXPECT_EQ(first["font"].toString().toStdString(), "굴림");
    EXPECT_EQ(first["size_pt"].toDouble(), 10);
    EXPECT_TRUE(first["bold"].toBool());
    EXPECT_FALSE(first["italic"].toBool());
    EXPECT_TRUE(first["color"].isNull());
    const QJsonObject tabs = runs[4].toObject();
    EXPECT_EQ(tabs["text"].toString().toStdString(), "\tq\u2028r\n\n");
    EXPECT_EQ(tabs["font"].toString().toStdString(), "Arial");
    const QJsonObject last = runs[5].toObject();
    EXPECT_EQ(last["text"].toString().toStdString(), "끝 end\n");
    EXPECT_EQ(last["size_pt"].toDouble(), 16);
    for (const char* flag : {"bold", "italic", "underline", "strike"})
        EXPECT_TRUE(last[flag].toBool()) << flag;
    EXPECT_EQ(last["color"].toArray(), (QJsonArray{0, 0, 255}));
    // One run a line.
    EXPECT_EQ(r.out.count('\n'), 8);
}

TEST(RtfTool, DamagedPagesPrintWhatCouldBeRead) {
    testing_support::TempFolder dir;
    const auto damaged = dir / "damaged.rtf";
    testing_support::writeBytes(damaged,
                                "{\\rtf1{\\fonttbl{\\f0\\fcharset129 X;}}\\f0\\'b0\\'a1}}}{{{\\b");
    const Result r = run({"--text", path(damaged.string())});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.toStdString(), "가\n");
}

TEST(RtfTool, FailsOnlyWhenTheFileCannotBeReadAsRtf) {
    testing_support::TempFolder dir;
    const auto plain = dir / "plain.rtf";
    testing_support::writeBytes(plain, "not rtf");
    for (const auto& file : {dir / "missing.rtf", plain, dir.path()}) {
        SCOPED_TRACE(file);
        const Result r = run({"--json", path(file.string())});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(run({"--html", path(fixture("richedit_949.rtf"))}).status, 2);
    EXPECT_EQ(run({"--text"}).status, 2);
}

} // namespace
