/*
 * Exercises the CSV export of time entries, from the text of one field to the file on disk.
 * Entries made through the fixture go into csv(), whose text is compared directly or sent through
 * write() and parsed again by python3, which must therefore be installed. Two parameterised tables
 * call field() and startText() on their own, so a wrong quote or date shows up without a whole
 * export around it.
 */
#include "clock_fixture.h"

#include "support/case_name.h"
#include "time/time_export.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

using namespace Qt::StringLiterals;

class TimeExportTest : public ClockTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    QDateTime nine = berlin(2026, 3, 5, 9, 0);

    // Gives the entry one closed run that lasts the given seconds from start. The 64-bit
    // milliseconds have room for the longest case, 360'000'000 seconds. A null project makes an
    // entry without one.
    TimeEntry* logged(Project* project, double seconds, const QString& note, const QDateTime& start)
    {
        return addEntry(project, {{start, start.addMSecs(qint64(seconds * 1000))}}, note);
    }

    // The file as python3's csv module reads it, row by row.
    QList<QStringList> readBack(const QString& path)
    {
        QProcess python;
        // The path travels as an argument, so it needs no escaping in the script. With newline=''
        // python leaves line endings inside fields alone; otherwise \r\n and \r would come back as
        // \n. json.dumps escapes everything outside ASCII, so the encoding of the output pipe does
        // not matter.
        python.start(u"python3"_s, {u"-c"_s,
                                    u"import csv, json, sys\n"
                                    "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                    "    print(json.dumps(list(csv.reader(f))))\n"_s,
                                    path});
        // EXPECT rather than ASSERT, since a fatal assertion cannot leave a function that returns
        // a value. Output that is not JSON gives no rows, so the caller's comparison fails as
        // well.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        QList<QStringList> rows;
        for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
            QStringList fields;
            for (const QJsonValue& value : row.toArray())
                fields.append(value.toString());
            rows.append(fields);
        }
        return rows;
    }
};

TEST_F(TimeExportTest, ThePythonCsvReaderGetsBackEveryFieldAsWritten)
{
    Project* comma = addProject(u"Kiln, north"_s);
    // Passed last but started first, so its row must lead the table. Its 20 seconds are 0.0056
    // hours, written as 0.01.
    TimeEntry* gone = logged(nullptr, 20, QString(), nine.addSecs(-7200));
    TimeEntry* quotes = logged(comma, 5400, u"said \"fire\" twice"_s, nine);
    TimeEntry* breaks = logged(kiln, 3599, u"first\nsecond\r\nthird"_s, nine.addSecs(3600));
    TimeEntry* formulas = logged(kiln, 0, u"=SUM(A1:A2)"_s, nine.addSecs(7200));
    TimeEntry* plus = logged(kiln, 60, u"+1 call, @team"_s, nine.addSecs(7300));
    TimeEntry* minus = logged(kiln, 60, u"-glaze"_s, nine.addSecs(7400));
    TimeEntry* tab = logged(kiln, 60, u"\tindented"_s, nine.addSecs(7500));
    TimeEntry* blanks = logged(kiln, 60, u"  spaced  "_s, nine.addSecs(7600));
    TimeEntry* returns = logged(kiln, 60, u"kiln\rshed"_s, nine.addSecs(7700));
    TimeEntry* returnFirst = logged(kiln, 60, u"\rlid"_s, nine.addSecs(7800));

    // Given newest first, written oldest first.
    const QString text = TimeExport::csv({returnFirst, returns, blanks, tab, minus, plus, formulas, breaks, quotes, gone}, clock, calendar);
    const QString path = folder.filePath(u"Time \u2014 This week.csv"_s);
    ASSERT_TRUE(TimeExport::write(path, text));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("Project,Start,Hours,Note\n")) << "no byte-order mark, a line feed after the header";
    EXPECT_TRUE(bytes.endsWith("\n"));
    // The csv reader strips quotes, so the table below could not show this.
    EXPECT_FALSE(bytes.contains("\"0.01\"")) << "hours are never quoted";

    const QList<QStringList> rows = readBack(path);
    // Quoting vanishes in the reading, but the guard does not: the apostrophe before =, +, -, a
    // tab or a carriage return is part of the field that comes back.
    const QList<QStringList> expected = {
        {u"Project"_s, u"Start"_s, u"Hours"_s, u"Note"_s},
        {u"Deleted project"_s, u"2026-03-05 07:00:00"_s, u"0.01"_s, QString()},
        {u"Kiln, north"_s, u"2026-03-05 09:00:00"_s, u"1.50"_s, u"said \"fire\" twice"_s},
        {u"Kiln"_s, u"2026-03-05 10:00:00"_s, u"1.00"_s, u"first\nsecond\r\nthird"_s},
        {u"Kiln"_s, u"2026-03-05 11:00:00"_s, u"0.00"_s, u"'=SUM(A1:A2)"_s},
        {u"Kiln"_s, u"2026-03-05 11:01:40"_s, u"0.02"_s, u"'+1 call, @team"_s},
        {u"Kiln"_s, u"2026-03-05 11:03:20"_s, u"0.02"_s, u"'-glaze"_s},
        {u"Kiln"_s, u"2026-03-05 11:05:00"_s, u"0.02"_s, u"'\tindented"_s},
        {u"Kiln"_s, u"2026-03-05 11:06:40"_s, u"0.02"_s, u"  spaced  "_s},
        {u"Kiln"_s, u"2026-03-05 11:08:20"_s, u"0.02"_s, u"kiln\rshed"_s},
        {u"Kiln"_s, u"2026-03-05 11:10:00"_s, u"0.02"_s, u"'\rlid"_s},
    };
    // As JSON text a mismatch prints with its tabs and line endings escaped, so they can be told
    // apart.
    const auto json = [](const QList<QStringList>& table) {
        QJsonArray array;
        for (const QStringList& row : table)
            array.append(QJsonArray::fromStringList(row));
        return QJsonDocument(array).toJson().toStdString();
    };
    EXPECT_EQ(json(rows), json(expected));
}

struct FieldCase {
    std::string name;
    QString text;
    QString written;
};

class ExportField : public testing::TestWithParam<FieldCase> {};

// Two rules meet in field(): an apostrophe goes before a formula sign, and quotes go round the
// whole with inner quotes doubled. The guard lies inside the quotes, so =A1,B1 becomes "'=A1,B1".
TEST_P(ExportField, QuotesOnlyWhatNeedsItAndGuardsFormulas)
{
    EXPECT_EQ(TimeExport::field(GetParam().text).toStdString(), GetParam().written.toStdString());
}

// Comma, quote, line feed and carriage return bring quotes; semicolon, tab and outer spaces do
// not. A tab is guarded at the start of the field but not after a semicolon, so e;\t=8 gains one
// apostrophe while \t=7 gains two. A minus counts at the start of a part, which leaves a-b
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Fields, ExportField,
    testing::Values(FieldCase{"Plain", u"Kiln"_s, u"Kiln"_s}, FieldCase{"Empty", QString(), QString()},
                    FieldCase{"SpacesStay", u" a "_s, u" a "_s}, FieldCase{"Comma", u"a,b"_s, u"\"a,b\""_s},
                    FieldCase{"Quote", u"a\"b"_s, u"\"a\"\"b\""_s}, FieldCase{"LineFeed", u"a\nb"_s, u"\"a\nb\""_s},
                    FieldCase{"LoneCarriageReturnInside", u"a\rb"_s, u"\"a\rb\""_s},
                    FieldCase{"Equals", u"=1+2"_s, u"'=1+2"_s}, FieldCase{"At", u"@home"_s, u"'@home"_s},
                    FieldCase{"CarriageReturnFirst", u"\rx"_s, u"\"'\rx\""_s},
                    FieldCase{"FormulaWithComma", u"=A1,B1"_s, u"\"'=A1,B1\""_s},
                    FieldCase{"MinusInside", u"a-b"_s, u"a-b"_s},
                    // A spreadsheet that splits on semicolons or tabs makes a
                    // cell of each part, so each part is guarded.
                    FieldCase{"FormulaAfterSemicolon", u"Proj;=P"_s, u"Proj;'=P"_s},
                    FieldCase{"SemicolonFirst", u";=2+2"_s, u";'=2+2"_s},
                    FieldCase{"PlusAfterSemicolon", u"a;+5"_s, u"a;'+5"_s},
                    FieldCase{"MinusAfterSemicolon", u"b;-6"_s, u"b;'-6"_s},
                    FieldCase{"AtAfterSemicolon", u"c;@x"_s, u"c;'@x"_s},
                    FieldCase{"FormulaAfterTab", u"d\t=7"_s, u"d\t'=7"_s},
                    FieldCase{"TabFirstThenFormula", u"\t=7"_s, u"'\t'=7"_s},
                    FieldCase{"FormulaAfterSemicolonAndTab", u"e;\t=8"_s, u"e;\t'=8"_s},
                    FieldCase{"FormulaAfterComma", u"f,=9"_s, u"\"f,'=9\""_s},
                    FieldCase{"FormulaOnTheNextLine", u"g\n=1"_s, u"\"g\n'=1\""_s},
                    FieldCase{"SemicolonInsideText", u"a;b - c"_s, u"a;b - c"_s}),
    CaseName{});

struct StartCase {
    std::string name;
    QDateTime start;
    const char* zone;
    const char* written;
};

class ExportStart : public testing::TestWithParam<StartCase> {};

TEST_P(ExportStart, WritesTheLocalStartWithEveryDigitInPlace)
{
    EXPECT_EQ(TimeExport::startText(GetParam().start, QTimeZone(GetParam().zone)).toStdString(), GetParam().written);
}

// Berlin is an hour ahead of UTC in winter and two in summer: 22:00 on 1 July becomes midnight on
// 2 July, and the last second of 2026 falls in 2027. Years are padded to four digits but not cut
// to four.
INSTANTIATE_TEST_SUITE_P(
    Starts, ExportStart,
    testing::Values(
        StartCase{"Morning", QDateTime(QDate(2026, 3, 5), QTime(8, 7, 3), Qt::UTC), zones::berlin,
                  "2026-03-05 09:07:03"},
        StartCase{"NextDayInTheZone", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC), zones::berlin,
                  "2027-01-01 00:59:59"},
        StartCase{"SummerTime", QDateTime(QDate(2026, 7, 1), QTime(22, 0), Qt::UTC), zones::berlin,
                  "2026-07-02 00:00:00"},
        StartCase{"ThreeDigitYear", QDateTime(QDate(999, 6, 1), QTime(12, 0), Qt::UTC), "UTC",
                  "0999-06-01 12:00:00"},
        StartCase{"FiveDigitYear", QDateTime(QDate(10000, 6, 1), QTime(12, 0), Qt::UTC), "UTC",
                  "10000-06-01 12:00:00"}),
    CaseName{});

// Hours keep two decimals, rounded from the exact binary value as Qt's
// formatter rounds it: halves that are exact in binary go up.
TEST_F(TimeExportTest, HoursRoundToTwoDecimalsAsTheFormatterDoes)
{
    // 450, 1350 and 2250 seconds are 0.125, 0.375 and 0.625 hours, the exact halves. 17 and 18
    // seconds lie on either side of the step from 0.00 to 0.01, and the largest case shows that no
    // thousands separator or exponent appears.
    const struct {
        double seconds;
        const char* hours;
    } cases[] = {{0, "0.00"}, {17, "0.00"}, {18, "0.01"}, {450, "0.13"}, {1350, "0.38"}, {2250, "0.63"}, {1, "0.00"}, {5400, "1.50"},
                 {3599, "1.00"}, {360'000'000, "100000.00"}};
    for (const auto& [seconds, hours] : cases) {
        // Entries of earlier rounds stay in the store, but the export gets a list of one, so the
        // line after the header is this round's.
        const QString text = TimeExport::csv({logged(kiln, seconds, QString(), nine)}, clock, calendar);
        EXPECT_EQ(text.section(u'\n', 1, 1).section(u',', 2, 2).toStdString(), hours) << seconds;
        EXPECT_EQ(text.section(u'\n', 1, 1).section(u',', 2, 2), QString::asprintf("%.2f", seconds / 3600))
            << seconds;
    }
}

TEST_F(TimeExportTest, NoEntriesGiveTheHeaderAlone)
{
    EXPECT_EQ(TimeExport::csv({}, clock, calendar).toStdString(), "Project,Start,Hours,Note\n");
}

TEST_F(TimeExportTest, ARunningEntryCountsUpToTheExportsNow)
{
    keeper->start(*kiln);
    advance(1800);
    const QString text = TimeExport::csv(storedEntries(), clock, calendar);
    // The run has no end, so it is measured to the clock passed in: 1800 seconds are 0.50 hours.
    // An empty note still leaves the comma before it.
    EXPECT_EQ(text.toStdString(), "Project,Start,Hours,Note\nKiln,2026-03-05 11:00:00,0.50,\n");
}

TEST_F(TimeExportTest, AFailedWriteSaysWhereAndWhy)
{
    // A file where a folder should be fails for root too.
    const QString notAFolder = folder.filePath(u"notes.txt"_s);
    ASSERT_TRUE(TimeExport::write(notAFolder, u"old\n"_s));
    const QString path = notAFolder + u"/Time.csv"_s;

    const auto written = TimeExport::write(path, u"new\n"_s);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().path(), path);
    EXPECT_TRUE(written.error().message().startsWith(u"Could not save the time entries to "_s + path + u": "_s))
        << written.error().message().toStdString();
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed write must leave the file that stands in its way untouched.
    EXPECT_EQ(file.readAll(), "old\n");
}

} // namespace
