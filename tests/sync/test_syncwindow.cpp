#include "app/frmmain.h"
#include "sync/syncsettingspage.h"
#include "sync/syncwindow.h"

#include "reminder/remindercore.h"
#include "support/processes.h"
#include "support/radicale.h"
#include "support/scriptedhttp.h"
#include "support/windowharness.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QtTest>

using namespace natalix;
using namespace natalix::test;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    for (QDeadlineTimer deadline(ms); !done(); QTest::qWait(10))
        if (deadline.hasExpired())
            return false;
    return true;
}

// "number name year-month-day", by number.
QStringList listed(const std::vector<Record>& records) {
    QStringList out;
    for (const Record& r : records)
        out << QStringLiteral("%1 %2 %3-%4-%5")
                   .arg(r.nummer)
                   .arg(r.name)
                   .arg(r.jahr)
                   .arg(r.monat)
                   .arg(r.tag);
    out.sort(); // numbers stay below 10 here
    return out;
}

// A program of this machine, bounded; what it wrote.
QString run(const QString& program, const QStringList& args, const QString& home,
            const QMap<QString, QString>& env = {}) {
    RunSetup s;
    s.home = home;
    s.env = env;
    s.program = program;
    s.timeoutMs = 60000;
    const RunResult r = runNatalix(args, s);
    return r.finished ? QString::fromUtf8(r.out + r.err).trimmed() : QStringLiteral("hangs");
}

QString dumpCalendar(const Radicale& server, const QString& path) {
    return run("/usr/bin/python3",
               {NATALIX_TEST_SOURCES "/sync/calendar_dump.py", server.url(path).toString(),
                Radicale::user, Radicale::password, "2026-01-01", "2028-01-01"},
               QDir::tempPath());
}

// The main window with the sync attached as the program does; ticks come from the test only.
struct SyncWindow {
    explicit SyncWindow(const std::vector<Record>& records = {}) : harness(records) {
        harness.window().Timer1->stop();
        controller = attachSync(harness.window().commandContext());
        controller->setRequestTimeout(5000);
        QObject::connect(controller, &SyncHost::finished,
                         [this](const SyncReport& r) { reports << r; });
        QObject::connect(controller, &SyncHost::started, [this] { ++starts; });
        QObject::connect(controller, &SyncHost::listReloaded, [this] { ++reloads; });
        QObject::connect(&harness.window().reminders(), &ReminderCore::scanned,
                         [this](const ReminderReport& r) { scans << r.lines.join(u'|'); });
    }

    bool store(const SyncAccount& account) {
        QSignalSpy stored(controller, &SyncHost::passwordStored);
        QString error;
        return controller->saveAccount(account, true, &error) && stored.wait(10000) &&
               stored.first().first().value<KeyringResult>().status !=
                   KeyringResult::Status::Failed;
    }
    SyncReport now(const SyncAccount& account) {
        const qsizetype before = reports.size();
        if (!controller->syncNow(account) || !waitFor([&] { return reports.size() > before; }))
            return {false, false, QStringLiteral("no end")};
        return reports.last();
    }
    void tick(int year, int month, int day, int minute = 0) {
        harness.services.setToday(year, month, day, 9, minute);
        harness.window().timer1Tick();
        waitFor([&] { return !controller->isRunning(); });
        QTest::qWait(20); // the deferred message
    }
    QStringList list() { return listed(harness.storedRecords()); }
    QString keyringEntry() {
        return run("secret-tool",
                   {"lookup", "server", keyringService(), "user", passwordKey(harness.dir)},
                   harness.dir.path);
    }

    WindowHarness harness;
    SyncHost* controller = nullptr; // the window's
    QList<SyncReport> reports;
    QStringList scans;
    int starts = 0;
    int reloads = 0;
};

const QString unchanged = QStringLiteral(" Die Liste bleibt unverändert.");
const QString refused = QStringLiteral(
    "Der Server 127.0.0.1 hat die Anmeldung abgelehnt (401). Benutzername und Passwort prüfen "
    "(Optionen, Seite \"Adressbuch und Kalender\"");

} // namespace

Q_DECLARE_METATYPE(natalix::SyncAccount)

#define NEEDS_KEYRING()                                                                            \
    if (!m_noKeyring.isEmpty())                                                                    \
    QSKIP(qPrintable("No Secret Service for this test: " + m_noKeyring))

class TestSyncWindow : public QObject {
    Q_OBJECT
    Radicale m_server;
    QString m_noKeyring; // why the GNOME keyring cannot run here (with-keyring.sh found out)
    const SyncAccount m_old{"http://alt/", "http://alt/k/", "alt", "altes-Passwort"};

    SyncAccount account(const QString& book, const QString& password = Radicale::password) {
        return {m_server.url(book).toString(), {}, Radicale::user, password};
    }
    // An address book on the server holding one contact.
    QString book(const QString& path, const char* uid, const char* name, const char* birthday) {
        m_server.makeAddressBook(path);
        return m_server.putVCard(path + uid + ".vcf", vcard(uid, name, birthday)) >= 200 ? path
                                                                                         : "";
    }

private slots:
    void initTestCase() {
        m_noKeyring = qEnvironmentVariable("NATALIX_NO_KEYRING");
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }

    // The options page: URLs and user in the settings store, the password in the keyring and
    // in no file; natalix.ini keeps its eight lines byte for byte. The page never reads the
    // password (the keyring might ask to be unlocked just for the options): a typed one
    // replaces it, an account given up takes it away. What is no address is refused, and then
    // nothing is stored.
    void pageRoundTrip_data() {
        QTest::addColumn<SyncAccount>("entered"); // the password as typed, "" for none
        QTest::addColumn<SyncAccount>("stored");  // as the next opening of the page shows it
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<QString>("refusal");
        const SyncAccount full{"https://dav.beispiel.de/anna/kontakte/",
                               "https://dav.beispiel.de/anna/kalender/", "anna", "Pass wört\"1"};
        const SyncAccount shown{full.addressBook, full.calendar, full.user, ""};
        QTest::newRow("everything") << full << shown << full.password << "";
        QTest::newRow("blanks around the URLs")
            << SyncAccount{"  http://127.0.0.1:5232/  ", " http://127.0.0.1:5232/k/ ", "Änne", "x"}
            << SyncAccount{"http://127.0.0.1:5232/", "http://127.0.0.1:5232/k/", "Änne", ""} << "x"
            << "";
        QTest::newRow("calendar only, no password typed")
            << SyncAccount{"", "https://dav.beispiel.de/k/", "", ""}
            << SyncAccount{"", "https://dav.beispiel.de/k/", "", ""} << m_old.password << "";
        QTest::newRow("account given up") << SyncAccount{} << SyncAccount{} << ""
                                          << "";
        QTest::newRow("no http address, a password in the URL")
            << SyncAccount{"ftp://127.0.0.1/", "https://anna:geheim@dav.beispiel.de/k/", "a",
                           "Neu-Passwort-7"}
            << SyncAccount{m_old.addressBook, m_old.calendar, m_old.user, ""} << m_old.password
            << "Adressbuch: \"ftp://127.0.0.1/\" ist keine http- oder https-Adresse.\n"
               "Kalender: Die Adresse https://dav.beispiel.de/k/ enthält einen Benutzernamen "
               "oder ein Passwort; beides gehört nicht in die Adresse.";
    }
    void pageRoundTrip() {
        NEEDS_KEYRING();
        QFETCH(SyncAccount, entered);
        QFETCH(SyncAccount, stored);
        QFETCH(QString, keyring);
        QFETCH(QString, refusal);
        SyncWindow w;
        const QByteArray ini = readFileBytes(w.harness.dir.optionsPath());
        QCOMPARE(ini.count("\r\n"), 8);
        QVERIFY(w.store(m_old));

        QTabWidget tabs;
        SyncSettingsPage* page = addSyncPage(tabs, *w.controller);
        QCOMPARE(tabs.tabText(tabs.indexOf(page)), "Adressbuch und Kalender");
        QCOMPARE(page->enteredAccount(),
                 SyncAccount({m_old.addressBook, m_old.calendar, m_old.user, ""}));
        QSet<QString> names; // every input told apart by a screen reader, and explained
        for (QLineEdit* e :
             {page->txtAdressbuch, page->txtKalender, page->txtBenutzer, page->txtPasswort}) {
            names << e->accessibleName();
            QVERIFY(!e->toolTip().isEmpty() && !e->accessibleName().isEmpty());
        }
        QCOMPARE(names.size(), 4);
        QCOMPARE(page->txtPasswort->echoMode(), QLineEdit::Password);
        page->txtAdressbuch->setText(entered.addressBook);
        page->txtKalender->setText(entered.calendar);
        page->txtBenutzer->setText(entered.user);
        if (!entered.password.isEmpty())
            page->txtPasswort->setText(entered.password);
        const bool keyringAsked = refusal.isEmpty() && keyring != m_old.password;
        QSignalSpy saved(w.controller, &SyncHost::passwordStored);
        QCOMPARE(page->apply(), refusal.isEmpty());
        QCOMPARE(saved.wait(keyringAsked ? 10000 : 300), keyringAsked);
        QCOMPARE(page->lblAbgleich->text(), refusal);

        SyncSettingsPage* again = addSyncPage(tabs, *w.controller);
        QCOMPARE(again->enteredAccount(), stored);
        QCOMPARE(again->lblAbgleich->text(), "");
        QCOMPARE(w.keyringEntry(), keyring);
        const QMap<QString, QString> settings =
            SettingsStore::parseIni(readFileBytes(w.harness.dir.settingsPath()));
        QCOMPARE(settings.value("Abgleich/adressbuch"), stored.addressBook);
        QCOMPARE(settings.value("Abgleich/kalender"), stored.calendar);
        QCOMPARE(settings.value("Abgleich/benutzer"), stored.user);
        QCOMPARE(readFileBytes(w.harness.dir.optionsPath()), ini);
        for (const QString& password : {m_old.password, entered.password})
            if (!password.isEmpty())
                QCOMPARE(run("grep", {"-rla", password, "."}, w.harness.dir.path), "");
    }

    // The options dialog carries the page; a refused account keeps the dialog open on it.
    void optionsDialogCarriesThePage() {
        SyncWindow w;
        bool stayedOpen = false;
        QString caption;
        w.harness.services.answerDialog([&](QDialog& d) {
            auto* tabs = d.findChild<QTabWidget*>("tabOptionen");
            auto* page = d.findChild<SyncSettingsPage*>();
            if (!tabs || !page || tabs->count() != 2)
                return -1;
            caption = tabs->tabText(1);
            page->txtKalender->setText("https://anna:geheim@dav.beispiel.de/k/");
            d.findChild<QPushButton*>("cmdOK")->click();
            stayedOpen = d.result() != QDialog::Accepted && tabs->currentWidget() == page;
            d.findChild<QPushButton*>("cmdCancel")->click();
            return d.result();
        });
        w.harness.window().mnuExtrasoptionen->trigger();
        QVERIFY(w.harness.services.allAnswered());
        QCOMPARE(caption, "Adressbuch und Kalender");
        QVERIFY(stayedOpen);
        // Nothing of the sync was loaded, so nothing asked the keyring.
        QVERIFY(!w.controller->partLoaded());
    }

    // "Jetzt abgleichen" changes the list and the calendar exactly as --sync-contacts and
    // --sync-calendar change a copy of the same database, round after round.
    void syncLikeTheCommandLine() {
        NEEDS_KEYRING();
        const QString book = "/anna/fenster-kontakte/";
        QVERIFY(m_server.makeAddressBook(book));
        QVERIFY(m_server.makeCalendar("/anna/fenster-kalender/"));
        QVERIFY(m_server.makeCalendar("/anna/zeile-kalender/"));
        SyncWindow w(
            {makeRecord(1, "Anna Beispiel", 1980, 3, 7), makeRecord(2, "Otto Eigen", 1960, 5, 5)});
        w.harness.services.setToday(2026, 1, 10);
        TempDataDir cli;
        QVERIFY(QFile::copy(w.harness.dir.databasePath(), cli.file("Geburtstage.db")));
        QVERIFY(QFile::copy(w.harness.dir.optionsPath(), cli.file("natalix.ini")));
        const QMap<QString, QString> env{{"NATALIX_NOW", "2026-01-10T09:00:00"},
                                         {"NATALIX_DAV_USER", Radicale::user},
                                         {"NATALIX_DAV_PASSWORD", Radicale::password},
                                         {"NATALIX_DATADIR", ""}};
        SyncSettingsPage page(*w.controller);
        page.txtAdressbuch->setText(m_server.url(book).toString());
        page.txtKalender->setText(m_server.url("/anna/fenster-kalender/").toString());
        page.txtBenutzer->setText(Radicale::user);
        // No password typed: the one stored in the keyring.
        QVERIFY(w.store({"", "", Radicale::user, Radicale::password}));

        // Each round: the cards put ("uid|name|birthday") or removed ("uid"); the answer to the
        // question before most of the address book goes (0: none asked) and what the command
        // line then needs for the same; the list after.
        struct Round {
            QStringList cards;
            int answer;
            QStringList cliArgs;
            QStringList expected;
        };
        const QStringList emptied{"1 Anna Muster 1980-3-7", "2 Otto Eigen 1960-5-5",
                                  "4 Carla Cello 0-12-24"};
        const std::vector<Round> rounds{
            {{"a|Anna Beispiel|1980-03-07", "b|Bernd Brot|1975-06-01"}, // Anna linked
             0,
             {},
             {"1 Anna Beispiel 1980-3-7", "2 Otto Eigen 1960-5-5", "3 Bernd Brot 1975-6-1"}},
            {{"a|Anna Muster|1980-03-07", "b", "c|Carla Cello|--1224"}, 0, {}, emptied},
            {{"a", "c"}, answer::no, {}, emptied},
            {{}, answer::yes, {"--allow-removals"}, {"2 Otto Eigen 1960-5-5"}},
        };
        for (const auto& [cards, answer, cliArgs, expected] : rounds) {
            for (const QString& card : cards) {
                const QStringList f = card.split(u'|');
                const QString href = book + f[0] + ".vcf";
                const int status = f.size() == 1 ? m_server.remove(href)
                                                 : m_server.putVCard(href, vcard(f[0], f[1], f[2]));
                QVERIFY2(status >= 200 && status < 300, qPrintable(card));
            }
            w.harness.state().dateiwurdegeaendert = 0;
            const int reloads = w.reloads;
            const qsizetype reports = w.reports.size();
            if (answer)
                w.harness.services.answerMessage(answer);
            QTest::mouseClick(page.cmdJetztabgleichen, Qt::LeftButton);
            QVERIFY(!page.cmdJetztabgleichen->isEnabled());
            QVERIFY(page.ProgressBarAbgleich->isVisibleTo(&page));
            QVERIFY(waitFor([&] { return w.reports.size() > reports; }));
            QVERIFY2(w.harness.services.allAnswered(), qPrintable(w.harness.services.unexpected));
            const bool changed = answer != answer::no;
            QVERIFY2(w.reports.last().ok == changed, qPrintable(w.reports.last().message));
            QCOMPARE(w.reports.last().listChanged, changed);
            QCOMPARE(page.lblAbgleich->text(), w.reports.last().message);
            QVERIFY(page.cmdJetztabgleichen->isEnabled());
            QVERIFY(!page.ProgressBarAbgleich->isVisibleTo(&page));
            QCOMPARE(w.reloads, reloads + int(changed));
            QCOMPARE(w.harness.state().dateiwurdegeaendert, int(changed));
            QCOMPARE(w.list(), expected);
            if (answer) {
                const MessageRequest& asked = w.harness.services.messages.last();
                QCOMPARE(asked.text, "Im Adressbuch " + m_server.url(book).toString() +
                                         " fehlen 2 von 2 Kontakten, die mit Einträgen der Liste "
                                         "verknüpft sind. Vielleicht wurde das Adressbuch geleert "
                                         "oder die Adresse zeigt auf ein anderes.\n\nSollen diese "
                                         "2 Einträge aus der Liste entfernt werden?");
                QCOMPARE(asked.defaultButton, answer::no);
            }
            // The window's cursor holds the new rows, and the form shows the current one.
            QCOMPARE(w.harness.cursor().recordCount(), expected.size());
            QCOMPARE(w.harness.window().txtName->text(), w.harness.cursor().currentRecord().name);

            for (const auto& [option, path] :
                 {std::pair{"--sync-contacts", book}, {"--sync-calendar", "/anna/zeile-kalender/"}})
                run(NATALIX_BINARY,
                    QStringList{"--datadir", cli.path(), option, m_server.url(path).toString()} +
                        (option == QString("--sync-contacts") ? cliArgs : QStringList()),
                    cli.path(), env);
            QString error;
            auto other = TableStore::open(cli.file("Geburtstage.db"), Record(), &error);
            QVERIFY2(other, qPrintable(error));
            std::vector<Record> theirs;
            for (StoredRow& r : other->loadAll())
                theirs.push_back(r.record);
            QCOMPARE(w.harness.storedRecords(), theirs);
            const QString calendar = dumpCalendar(m_server, "/anna/fenster-kalender/");
            QVERIFY2(calendar.contains("natalix-2 2026-05-05 "), qPrintable(calendar));
            QCOMPARE(calendar, dumpCalendar(m_server, "/anna/zeile-kalender/"));
        }
    }

    // A failing daily sync: one message a day however many ticks come, the day's reminders
    // anyway, the list as it was.
    void dailyFailureOncePerDay_data() {
        QTest::addColumn<QString>("password"); // "stopped": the server is not there
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "falsch" << refused + ")." + unchanged;
        QTest::newRow("no password stored") << "" << refused + ")." + unchanged;
        QTest::newRow("server stopped")
            << "stopped"
            << "Der Server 127.0.0.1 ist nicht erreichbar (Verbindung abgelehnt)." + unchanged;
    }
    void dailyFailureOncePerDay() {
        NEEDS_KEYRING();
        QFETCH(QString, password);
        QFETCH(QString, message);
        const QString path = book("/anna/taeglich/", "n", "Neu Hinzu", "1990-02-02");
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        SyncAccount a = account(path, password);
        QTcpServer closed;
        if (password == "stopped") {
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            QUrl url(a.addressBook);
            url.setPort(closed.serverPort());
            a.addressBook = url.toString();
            closed.close();
        }
        QVERIFY(w.store(a));
        w.harness.finishSplash();
        for (int day = 5; day <= 7; ++day) {
            w.harness.services.answerMessage(answer::ok);
            for (int minute = 0; minute < 4; ++minute)
                w.tick(2026, 3, day, minute);
        }
        QVERIFY2(w.harness.services.allAnswered(), qPrintable(w.harness.services.unexpected));
        QCOMPARE(w.harness.services.messages.size(), 3);
        for (const MessageRequest& m : w.harness.services.messages) {
            QCOMPARE(m.text, "Der tägliche Abgleich mit Adressbuch und Kalender ist "
                             "gescheitert.\n\n" +
                                 message);
            QCOMPARE(m.title, "Adressbuch und Kalender");
        }
        QCOMPARE(w.starts, 3);
        QCOMPARE(w.scans, (QStringList{"Anna Beispiel wird am 7.3.2026 46 Jahre alt ...",
                                       "Anna Beispiel wird morgen 46 Jahre alt ...",
                                       "Anna Beispiel wird heute 46 Jahre alt ..."}));
        QCOMPARE(w.list(), QStringList{"1 Anna Beispiel 1980-3-7"});
    }

    // A server that does not answer a sync begun by hand: the event loop runs on, the day's
    // first tick starts no second sync and its scan waits no longer than the limit; the sync
    // ends at its deadline and reports on the page, not in a message.
    void slowServerBlocksNothing() {
        ScriptedHttp http;
        ScriptedHttp::Answer silent;
        silent.silent = true;
        http.on("PROPFIND", "/langsam/", silent);
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        w.controller->setRequestTimeout(1500);
        w.controller->setScanWaitLimit(300);
        const SyncAccount a{http.url("/langsam/").toString(), "", "anna", "geheim"};
        QString error;
        QVERIFY2(w.controller->saveAccount(a, false, &error), qPrintable(error));
        w.harness.finishSplash();
        w.harness.services.setToday(2026, 3, 7, 9, 0);
        int beats = 0;
        QTimer heart;
        QObject::connect(&heart, &QTimer::timeout, [&] { ++beats; });
        heart.start(20);
        QElapsedTimer clock;
        clock.start();
        qint64 scannedAt = -1;
        QObject::connect(&w.harness.window().reminders(), &ReminderCore::scanned, w.controller,
                         [&] { scannedAt = clock.elapsed(); });

        QVERIFY(w.controller->syncNow(a));
        w.harness.window().timer1Tick();
        QCOMPARE(scannedAt, -1); // held for the sync
        QVERIFY(!w.controller->syncNow(a));
        QVERIFY(waitFor([&] { return !w.controller->isRunning(); }, 10000));
        const qint64 ended = clock.elapsed();
        QTest::qWait(50);
        QVERIFY2(scannedAt >= 250 && scannedAt < 1200, qPrintable(QString::number(scannedAt)));
        QCOMPARE(w.scans, QStringList{"Anna Beispiel wird heute 46 Jahre alt ..."});
        QVERIFY2(ended >= 1400, qPrintable(QString::number(ended)));
        QVERIFY2(beats >= ended / 20 / 2,
                 qPrintable(QString("%1 beats in %2 ms").arg(beats).arg(ended)));
        QCOMPARE(w.starts, 1);
        QCOMPARE(http.requests(), QStringList{"PROPFIND /langsam/"});
        QCOMPARE(w.reports.last().message,
                 "Der Server 127.0.0.1 hat nicht innerhalb von 1.5 Sekunden geantwortet." +
                     unchanged);
        QCOMPARE(w.harness.services.messages.size(), 0);
    }

    // Work on the table, begun before the sync or while it asks the server, holds it back;
    // it goes on when the work is over.
    void waitsForTableWork_data() {
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("during");
        for (const bool during : {false, true})
            for (const char* work : {"a transaction (a list being loaded)", "the busy display",
                                     "a command moving the record"})
                QTest::addRow("%s, begun %s", work, during ? "during the sync" : "before")
                    << work << during;
    }
    void waitsForTableWork() {
        QFETCH(QString, work);
        QFETCH(bool, during);
        const QString path = book("/anna/warten/", "w", "Wera Warte", "1991-04-04");
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        FrmMain& window = w.harness.window();
        Cursor& cursor = w.harness.cursor();
        auto toggle = [&](bool on) {
            if (work.startsWith("a transaction"))
                on ? void(cursor.begin()) : void(cursor.commit());
            else if (work.startsWith("the busy"))
                on ? window.enterBusyDisplay(1, "Datei wird geladen ...")
                   : window.leaveBusyDisplay();
            else
                w.harness.state().testengesperrt = on ? 1 : 0;
        };
        if (!during)
            toggle(true);
        QVERIFY(w.controller->syncNow(account(path)));
        if (during)
            toggle(true);
        QTest::qWait(800);
        QVERIFY(w.controller->isRunning());
        QCOMPARE(cursor.recordCount(), 1);
        QCOMPARE(w.reloads, 0);
        toggle(false);
        QVERIFY(waitFor([&] { return !w.controller->isRunning(); }));
        QVERIFY2(w.reports.last().ok, qPrintable(w.reports.last().message));
        QCOMPARE(cursor.recordCount(), 2);
        QCOMPARE(w.list(), (QStringList{"1 Anna Beispiel 1980-3-7", "2 Wera Warte 1991-4-4"}));
    }

    // What the user was typing when the contacts changed the list is kept.
    void editInProgressIsKept() {
        const QString path = book("/anna/tippen/", "t", "Till Tinte", "1985-08-08");
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        QLineEdit* name = w.harness.window().txtName;
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, " Maria");
        QVERIFY(w.harness.cursor().hasPendingChanges());
        const SyncReport r = w.now(account(path));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(w.list(),
                 (QStringList{"1 Anna Beispiel Maria 1980-3-7", "2 Till Tinte 1985-8-8"}));
        QCOMPARE(name->text(), "Anna Beispiel Maria");
    }

    // --sync-contacts without NATALIX_DAV_* takes the account the window stored; the
    // environment wins over it.
    void commandLineUsesTheStoredAccount_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("fromEnvironment"); // "": not set
        QTest::addColumn<int>("code");
        QTest::newRow("stored password") << "geheim"
                                         << "" << 0;
        QTest::newRow("stored password wrong") << "falsch"
                                               << "" << 1;
        QTest::newRow("the environment wins") << "falsch"
                                              << "geheim" << 0;
        QTest::newRow("none stored") << ""
                                     << "" << 1;
    }
    void commandLineUsesTheStoredAccount() {
        NEEDS_KEYRING();
        QFETCH(QString, stored);
        QFETCH(QString, fromEnvironment);
        QFETCH(int, code);
        const QString path = book("/anna/zeile/", "z", "Zeno Zeile", "1970-10-10");
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        QVERIFY(w.store(account(path, stored)));
        RunSetup s;
        s.home = w.harness.dir.path;
        s.env = {{"NATALIX_DAV_USER", ""},
                 {"NATALIX_DAV_PASSWORD", fromEnvironment},
                 {"NATALIX_DATADIR", ""}};
        const RunResult r = runNatalix(
            {"--datadir", w.harness.dir.path, "--sync-contacts", m_server.url(path).toString()}, s);
        QVERIFY2(r.finished && r.code == code, r.err.constData());
        if (code != 0)
            QVERIFY2(QString::fromUtf8(r.err).contains(
                         refused + ", oder NATALIX_DAV_USER, NATALIX_DAV_PASSWORD)." + unchanged),
                     r.err.constData());
        QStringList list{"1 Anna Beispiel 1980-3-7"};
        if (code == 0)
            list << "2 Zeno Zeile 1970-10-10";
        QCOMPARE(w.list(), list);
    }

    // Nothing set up: the day's tick only scans; "Jetzt abgleichen" says why nothing ran.
    void notSetUpDoesNothing() {
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        QCOMPARE(syncHostOf(w.harness.window()), w.controller);
        w.harness.finishSplash();
        w.tick(2026, 3, 7);
        QCOMPARE(w.starts, 0);
        QCOMPARE(w.scans.size(), 1);
        QVERIFY(!w.controller->partLoaded());
        QCOMPARE(w.now({}).message, "Weder ein Adressbuch noch ein Kalender ist eingetragen.");
    }
};

QTEST_MAIN(TestSyncWindow)
#include "test_syncwindow.moc"
