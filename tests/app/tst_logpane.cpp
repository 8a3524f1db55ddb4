#include "app/Form1.h"
#include "app/LogPane.h"
#include "app/LogRowBreaks.h"
#include "app/LogText.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QtTest>

class LogPaneTest : public QObject
{
    Q_OBJECT
private slots:
    void appendKeepsTextExactAndCaretAtEnd();
    void lengthLimit_data();
    void lengthLimit();
    void viewShowsPlainLines_data();
    void viewShowsPlainLines();
    void veryLongLineIsBrokenInTheViewOnly();
    void rowsFollowTheLines();
    void rowBreaks_data();
    void rowBreaks();
    void rowsBreakInTheLog();
    void narrowBoxShowsWholeWords();
    void scrollBarTellsThePosition();
    void selectAndCopyTheExactText();
    void wideCharactersStayInsideThePane();
    void focusShowsAFrame();
    void screenReadersReadTheText();
};

namespace {

CharacterWidths EvenWidths()
{
    CharacterWidths widths;
    widths.ascii.fill(1);
    widths.other = [](char32_t) { return 2; };
    widths.widest = 1;
    return widths;
}

QString ShownLines(const LogPane &log)
{
    QStringList lines;
    for (qsizetype line = 0; line < log.LineCount(); ++line)
        lines << log.ShownLine(line);
    return lines.join('\n');
}

} // namespace

void LogPaneTest::appendKeepsTextExactAndCaretAtEnd()
{
    LogPane log;
    log.setText("detected.");
    QCOMPARE(log.SelStart(), 9);
    log.AppendText("\r\nset settings");
    QCOMPARE(log.Text(), QString("detected.\r\nset settings"));
    QCOMPARE(log.SelStart(), log.Text().size());
    log.AppendText(QString());
    QCOMPARE(log.Text(), QString("detected.\r\nset settings"));
    log.setText(QString());
    QCOMPARE(log.Text(), QString());
    QCOMPARE(log.SelStart(), 0);
}

void LogPaneTest::lengthLimit_data()
{
    QTest::addColumn<qsizetype>("before");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qsizetype>("after");
    QTest::newRow("exactly the limit stays") << LogPane::MaxLength - 5 << "\r\nabc" << LogPane::MaxLength;
    QTest::newRow("one over empties all") << LogPane::MaxLength - 4 << "\r\nabc" << qsizetype(0);
    QTest::newRow("one character at the limit") << LogPane::MaxLength << "x" << qsizetype(0);
}

void LogPaneTest::lengthLimit()
{
    QFETCH(qsizetype, before);
    QFETCH(QString, message);
    QFETCH(qsizetype, after);
    LogPane log;
    log.setText(QString(before, QLatin1Char('a')));
    QCOMPARE(log.Text().size(), before);
    log.AppendText(message);
    QCOMPARE(log.Text().size(), after);
    QCOMPARE(log.SelStart(), after);
    if (after > 0) {
        QVERIFY(log.Text().endsWith(message));
        return;
    }
    QCOMPARE(log.LineCount(), 1); // the view is empty too
    QCOMPARE(log.RowCount(), 1);
    QCOMPARE(log.ShownRow(0), QString());
    // The log goes on after being emptied.
    log.AppendText("\r\nnext");
    QCOMPARE(log.Text(), QString("\r\nnext"));
    QCOMPARE(log.SelStart(), 6);
    QCOMPARE(ShownLines(log), QString("\nnext"));
}

void LogPaneTest::viewShowsPlainLines_data()
{
    QTest::addColumn<QStringList>("appends");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR LF") << QStringList{"COM3\r\n", "detected.", "\r\nset settings"}
                           << "COM3\ndetected.\nset settings";
    QTest::newRow("CR LF split over two appends") << QStringList{"connect ok\r", "\nnext"} << "connect ok\nnext";
    QTest::newRow("lone CR, lone LF, LF CR") << QStringList{"a\rb\nc\n\rd\r\r\n"} << "a\nb\nc\n\nd\n\n";
    QTest::newRow("markup stays text") << QStringList{"<b>bold</b> &amp; <a href='x'>link</a>"}
                                       << "<b>bold</b> &amp; <a href='x'>link</a>";
}

void LogPaneTest::viewShowsPlainLines()
{
    QFETCH(QStringList, appends);
    QFETCH(QString, shown);
    LogPane log;
    for (const QString &message : appends)
        log.AppendText(message);
    QCOMPARE(log.Text(), appends.join(QString()));
    QCOMPARE(ShownLines(log), shown);
    // Nothing can be typed into the log.
    log.show();
    QTest::keyClicks(&log, "typed");
    QCOMPARE(log.Text(), appends.join(QString()));
}

void LogPaneTest::veryLongLineIsBrokenInTheViewOnly()
{
    LogPane log;
    log.resize(137, 369);
    const QString line(50000, QLatin1Char('z'));
    log.AppendText(line);
    log.AppendText(line);
    QCOMPARE(log.Text(), line + line);
    QCOMPARE(log.LineCount(), 1);
    QVERIFY(log.RowCount() > 1000);
    QString rows;
    for (qsizetype row = 0; row < log.RowCount(); ++row) {
        QVERIFY(log.fontMetrics().horizontalAdvance(log.ShownRow(row)) <= log.RowWidth());
        rows += log.ShownRow(row);
    }
    QCOMPARE(rows, line + line);
}

// The index against a count made from scratch: every row of every line, for texts that
// arrive in pieces cut anywhere (a CR LF split included), at two widths.
void LogPaneTest::rowsFollowTheLines()
{
    QString text;
    for (int i = 0; i < 300; ++i) {
        static const char *const breaks[] = {"\r\n", "\r", "\n", "\n\r"};
        text += QString(i * 7 % 45, QChar(u'a' + i % 26)) + QLatin1String(breaks[i % 4]);
    }
    text += QString(100, QLatin1Char('z'));
    LogText log;
    log.setLayout(10, EvenWidths());
    for (qsizetype at = 0, piece = 1; at < text.size(); at += piece, piece = piece % 13 + 1)
        log.append(QStringView(text).mid(at, piece));
    QCOMPARE(log.text(), text);
    QCOMPARE(log.size(), text.size());

    // The lines, split the plain way: CR LF first, then lone CRs and LFs.
    QString plain = text;
    plain.replace("\r\n", "\n").replace('\r', '\n');
    const QStringList lines = plain.split('\n');
    QCOMPARE(log.lineCount(), lines.size());

    // First the count kept while appending, then two recounts.
    for (int columns : {10, 23, 10}) {
        log.setLayout(columns, EvenWidths());
        qsizetype row = 0;
        for (qsizetype line = 0; line < lines.size(); ++line) {
            QCOMPARE(log.line(line), lines.at(line));
            QCOMPARE(log.rowOf(log.lineStart(line)), row);
            const qsizetype rows = lines.at(line).isEmpty() ? 1 : (lines.at(line).size() + columns - 1) / columns;
            for (qsizetype r = 0; r < rows; ++r, ++row) {
                const LogText::Row shown = log.row(row);
                QCOMPARE(shown.line, line);
                QCOMPARE(shown.from - log.lineStart(line), r * columns);
                QCOMPARE(log.rowText(row), lines.at(line).mid(r * columns, columns));
            }
        }
        QCOMPARE(log.rowCount(), row);
        QCOMPARE(log.rowOf(text.size()), row - 1);
    }
}

// A proportional font in small: most characters 2 pixels, narrow ones 1, wide Latin ones 3,
// others (CJK, emoji) 4.
static CharacterWidths ProportionalWidths()
{
    CharacterWidths widths;
    widths.ascii.fill(2);
    for (const char narrow : {'i', 'l', '.', ':', '/', ' '})
        widths.ascii[size_t(narrow)] = 1;
    for (const char wide : {'m', 'w', 'M', 'W'})
        widths.ascii[size_t(wide)] = 3;
    widths.other = [](char32_t) { return 4; };
    widths.widest = 4;
    return widths;
}

// Rows break after a space or "/" in reach, never inside a word or a file name while one is;
// the breaking space ends its row and starts none.
void LogPaneTest::rowBreaks_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("words") << "read settings done." << 20 << QStringList{"read ", "settings ", "done."};
    QTest::newRow("the breaking space starts no row")
        << "COM1 0123456789 abc" << 30 << QStringList{"COM1 0123456789 ", "abc"};
    QTest::newRow("the space just past the width breaks")
        << "0123456789 abc" << 20 << QStringList{"0123456789 ", "abc"};
    QTest::newRow("a path breaks after a slash")
        << "to /home/tech/saved.json" << 30 << QStringList{"to /home/tech/", "saved.json"};
    QTest::newRow("no break in reach: at the width") << "aaaaaaaaaaaa bb" << 20
                                                     << QStringList{"aaaaaaaaaa", "aa bb"};
    QTest::newRow("narrow letters fit more") << "illlillill.iiiilllli mm" << 20
                                             << QStringList{"illlillill.iiiilllli ", "mm"};
    QTest::newRow("wide letters fit fewer") << "MMMMMMM MM" << 20 << QStringList{"MMMMMM", "M MM"};
    QTest::newRow("fits") << "Try: COM1 1200 None" << 40 << QStringList{"Try: COM1 1200 None"};
    QTest::newRow("CJK") << QString::fromUtf8("设置读取完成") << 20
                         << QStringList{QString::fromUtf8("设置读取完"), QString::fromUtf8("成")};
    QTest::newRow("surrogate pairs stay whole") << QString::fromUtf8("😀😀😀😀😀😀") << 20
                                                << QStringList{QString::fromUtf8("😀😀😀😀😀"), QString::fromUtf8("😀")};
    QTest::newRow("a row shows one character however narrow") << "mm" << 1 << QStringList{"m", "m"};
}

void LogPaneTest::rowBreaks()
{
    QFETCH(QString, line);
    QFETCH(int, width);
    QFETCH(QStringList, rows);
    const QByteArray bytes = line.toUtf8();
    QStringList shown;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = RowEnd(bytes, at, width, ProportionalWidths());
        shown << QString::fromUtf8(bytes.mid(at, end - at));
        at = end;
    }
    QCOMPARE(shown, rows);
    QCOMPARE(RowsOfLine(bytes, width, ProportionalWidths()), rows.size());
}

// In the log, as an ended line (its rows counted while appending) and as the growing last
// line: the rows, and every character's position mapped to the row that shows it. Past the
// word-wrap limit a line is cut at the width alone.
void LogPaneTest::rowsBreakInTheLog()
{
    const QString words = QString::fromUtf8("Try: COM1 1200 None 设置 /dev/serial/by-id/usb-x");
    QStringList longRows;
    for (int i = 0; i < 210; ++i)
        longRows << (i % 3 == 0 ? "ab ab ab a" : i % 3 == 1 ? "b ab ab ab" : " ab ab ab ");
    for (const auto &[line, rows] : {std::pair{words, QStringList{"Try: COM1 ", "1200 None ", QString::fromUtf8("设置 /dev/"),
                                                                   "serial/", "by-id/", "usb-x"}},
                                     std::pair{QString("ab ").repeated(700), longRows}}) {
        LogText log;
        log.setLayout(10, EvenWidths());
        log.append(QStringLiteral("x\r\n") + line + QStringLiteral("\r\n"));
        log.append(line);
        QCOMPARE(log.rowCount(), 1 + 2 * rows.size());
        for (const qsizetype first : {qsizetype(1), qsizetype(1 + rows.size())}) {
            const qsizetype lineIndex = first == 1 ? 1 : 2;
            QStringList shown;
            for (qsizetype r = 0; r < rows.size(); ++r)
                shown << log.rowText(first + r);
            QCOMPARE(shown, rows);
            const QByteArray bytes = line.toUtf8();
            for (qsizetype offset = 0; offset <= bytes.size(); ++offset) {
                if (offset < bytes.size() && !StartsUtf8Character(bytes.at(offset)))
                    continue;
                const qsizetype row = log.rowOf(log.lineStart(lineIndex) + offset);
                const LogText::Row at = log.row(row);
                QCOMPARE(at.line, lineIndex);
                QVERIFY(at.from <= log.lineStart(lineIndex) + offset);
                QVERIFY(log.lineStart(lineIndex) + offset < at.to || row == first + rows.size() - 1);
            }
        }
    }
}

// The real window's log box, with the window's own proportional font: the port and detection
// lines stay whole, a path breaks only after "/", and no row starts with a space.
void LogPaneTest::narrowBoxShowsWholeWords()
{
    Form1 form;
    form.Show();
    LogPane &log = *form.txtRev;
    QVERIFY(!QFontInfo(log.font()).fixedPitch());
    log.setText(QString());
    const QStringList lines = {"COM1", "detected.", "COM1 9600 None", "Try: COM1 1200 None", "Try: COM16 115200 Even",
                               "Settings saved to /home/technician/units/saved.json", "Try default serial : "};
    for (const QString &line : lines)
        log.AppendText(QStringLiteral("\r\n") + line);
    QStringList rows;
    for (qsizetype row = 0; row < log.RowCount(); ++row)
        rows << log.ShownRow(row);
    for (const char *whole : {"COM1", "detected.", "COM1 9600 None", "Try: COM1 1200 None"})
        QVERIFY2(rows.contains(whole), qPrintable(rows.join('|')));
    QVERIFY2(rows.contains("saved.json"), qPrintable(rows.join('|')));
    for (const QString &row : rows) {
        QVERIFY2(!row.startsWith(' '), qPrintable(rows.join('|')));
        QVERIFY(log.fontMetrics().horizontalAdvance(row.trimmed()) <= log.RowWidth());
    }
}

// With the end of a long log in sight the thumb is at the bottom, and the caret's row is
// whole inside the pane after every write, wherever the operator had scrolled to.
void LogPaneTest::scrollBarTellsThePosition()
{
    LogPane log;
    log.resize(137, 369);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    for (int i = 0; i < 5000; ++i)
        log.AppendText(QStringLiteral("\r\nTry: COM1 %1 None").arg(i));
    log.AppendText("\r\n" + QString(300, QLatin1Char('w'))); // a last line over several rows

    QScrollBar *bar = log.verticalScrollBar();
    const auto caretRowIsWhole = [&log] {
        const qsizetype caretRow = log.RowCount() - 1;
        const qsizetype shownAt = caretRow - log.FirstShownRow();
        return shownAt >= 0 && (shownAt + 1) * log.RowHeight() <= log.viewport()->height();
    };
    QCOMPARE(bar->maximum(), log.RowCount() - log.RowsPerPage());
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(bar->pageStep(), log.RowsPerPage());
    QVERIFY(caretRowIsWhole());
    const QString lastRow = log.ShownRow(log.RowCount() - 1);
    QVERIFY(!lastRow.isEmpty() && lastRow == QString(lastRow.size(), 'w'));

    // Scrolled to the top, the first line is in sight; the next write brings the end back.
    bar->setValue(0);
    QCOMPARE(log.FirstShownRow(), 0);
    QCOMPARE(log.ShownRow(0), QString());
    QVERIFY(log.ShownRow(1).startsWith("Try: COM1 0"));
    log.AppendText("\r\nconnect ok");
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(caretRowIsWhole());
    QCOMPARE(log.ShownRow(log.RowCount() - 1), QString("connect ok"));
}

void LogPaneTest::selectAndCopyTheExactText()
{
    LogPane log;
    log.resize(137, 369);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    log.setText("COM3\r\ndetected.");
    // A drag from the first character to the middle of the second line.
    const int rowHeight = log.RowHeight();
    QTest::mousePress(log.viewport(), Qt::LeftButton, {}, QPoint(1, rowHeight / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(200, rowHeight + rowHeight / 2), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(log.viewport(), &move);
    QTest::mouseRelease(log.viewport(), Qt::LeftButton, {}, QPoint(200, rowHeight + rowHeight / 2));
    QCOMPARE(log.SelectedText(), QString("COM3\r\ndetected."));

    // The log keeps its breaks as written; the clipboard gets LF, as other programs expect.
    log.AppendText("\rconnect ok\nend");
    QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(log.SelectedText(), log.Text());
    QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("COM3\ndetected.\nconnect ok\nend"));
}

// Wide characters take two columns: their rows end in time, and their glyphs stay inside the
// pane.
void LogPaneTest::wideCharactersStayInsideThePane()
{
    LogPane log;
    log.resize(137, 369);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    const QString line = QString::fromUtf8("IP : 设置读取完成设置读取完成设置读取完成设置读取完成设置读取完成");
    log.AppendText(QStringLiteral("\r\n") + line);
    QVERIFY(log.RowCount() >= 3);
    QString joined;
    for (qsizetype row = 1; row < log.RowCount(); ++row) {
        const QString shown = log.ShownRow(row);
        // The space that breaks a row is not seen.
        QVERIFY2(log.fontMetrics().horizontalAdvance(shown.trimmed()) <= log.viewport()->width() - 6, qPrintable(shown));
        joined += shown;
    }
    QCOMPARE(joined, line);
}

// With the keyboard focus the log shows a frame in the highlight colour; without, none.
void LogPaneTest::focusShowsAFrame()
{
    QWidget window;
    auto *log = new LogPane(&window);
    log->setGeometry(10, 10, 137, 200);
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const QColor highlight = log->palette().color(QPalette::Highlight);
    const QPoint edge(0, log->viewport()->height() / 2);
    QVERIFY(log->viewport()->grab().toImage().pixelColor(edge) != highlight);

    log->setFocus();
    QVERIFY(log->hasFocus());
    QCOMPARE(log->viewport()->grab().toImage().pixelColor(edge), highlight);
    other->setFocus();
    QVERIFY(log->viewport()->grab().toImage().pixelColor(edge) != highlight);
}

void LogPaneTest::screenReadersReadTheText()
{
    LogPane log;
    log.setText("COM3\r\ndetected.");
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&log);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 15);
    QCOMPARE(text->text(0, 15), log.Text());
    QCOMPARE(text->text(6, 100), QString("detected."));
    QCOMPARE(text->cursorPosition(), 15);
    text->setSelection(0, 0, 4);
    QCOMPARE(log.SelectedText(), QString("COM3"));
    int from = -1, to = -1;
    text->selection(0, &from, &to);
    QCOMPARE(from, 0);
    QCOMPARE(to, 4);
}

QTEST_MAIN(LogPaneTest)
#include "tst_logpane.moc"
