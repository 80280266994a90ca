#include "sync/synccontroller.h"
#include "sync/syncsettingspage.h"

#include "app/datadir.h"
#include "reminder/remindercore.h"
#include "support/radicale.h"
#include "support/scriptedhttp.h"
#include "support/windowharness.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

using namespace natalix;
using namespace natalix::test;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    for (QDeadlineTimer deadline(ms); !done();) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

QString line(const Record& r) {
    return QStringLiteral("%1 %2 %3-%4-%5")
        .arg(r.nummer)
        .arg(r.name)
        .arg(r.jahr)
        .arg(r.monat)
        .arg(r.tag);
}

std::vector<Record> byNumber(std::vector<Record> records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.nummer < b.nummer; });
    return records;
}

// Runs a command in a process of its own, bounded; its standard output.
QString output(const QString& program, const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return QStringLiteral("hangs");
    }
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// What another client finds in the keyring under the window's key.
QString keyringEntry(const DataDir& dir) {
    return output(QStringLiteral("secret-tool"),
                  {"lookup", "server", keyringService(), "user", passwordKey(dir)});
}

QString dumpCalendar(const Radicale& server, const QString& path) {
    return output("/usr/bin/python3",
                  {QStringLiteral(NATALIX_TEST_SOURCES "/sync/calendar_dump.py"),
                   server.url(path).toString(), Radicale::user, Radicale::password, "2026-01-01",
                   "2028-01-01"});
}

// Every file below `folder` that holds `bytes`.
QStringList filesHolding(const QString& folder, const QByteArray& bytes) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (readFileBytes(f).contains(bytes))
            out << f;
    }
    return out;
}

// The main window as the program runs it, with the controller wired in as the lead does:
// the day's first tick starts the sync. Ticks come from the test only.
struct SyncWindow {
    explicit SyncWindow(const std::vector<Record>& records = {}) : harness(records) {
        harness.window().Timer1->stop();
        controller = std::make_unique<SyncController>(harness.window().commandContext());
        controller->setRequestTimeout(5000);
        QObject::connect(&harness.window().reminders(), &ReminderCore::dayBegan, controller.get(),
                         &SyncController::dayBegan);
        QObject::connect(controller.get(), &SyncController::finished, controller.get(),
                         [this](const SyncReport& r) { reports << r; });
        QObject::connect(controller.get(), &SyncController::started, controller.get(),
                         [this] { ++starts; });
        QObject::connect(controller.get(), &SyncController::listReloaded, controller.get(),
                         [this] { ++reloads; });
        QObject::connect(&harness.window().reminders(), &ReminderCore::scanned, controller.get(),
                         [this](const ReminderReport& r) {
                             scans << r;
                             runningAtScan << controller->isRunning();
                         });
    }

    bool store(const SyncAccount& account) {
        bool answered = false;
        KeyringResult result;
        const QMetaObject::Connection c =
            QObject::connect(controller.get(), &SyncController::passwordStored, controller.get(),
                             [&](const KeyringResult& r) {
                                 result = r;
                                 answered = true;
                             });
        QString error;
        const bool ok = controller->saveAccount(account, true, &error) &&
                        waitFor([&] { return answered; }, 10000) &&
                        (result.ok() || result.status == KeyringResult::Status::NotFound);
        QObject::disconnect(c);
        return ok;
    }

    SyncReport now(const SyncAccount& account) {
        const qsizetype before = reports.size();
        if (!controller->syncNow(account))
            return {false, false, QStringLiteral("not started")};
        if (!waitFor([&] { return reports.size() > before; }))
            return {false, false, QStringLiteral("no end")};
        return reports.last();
    }

    void tick(int year, int month, int day, int minute = 0) {
        harness.services.setToday(year, month, day, 9, minute);
        harness.window().timer1Tick();
        waitFor([&] { return !controller->isRunning(); });
        QTest::qWait(20); // the deferred message
    }

    QStringList list() {
        QStringList out;
        for (const Record& r : byNumber(harness.storedRecords()))
            out << line(r);
        return out;
    }

    WindowHarness harness;
    std::unique_ptr<SyncController> controller;
    QList<SyncReport> reports;
    QList<ReminderReport> scans;
    QList<bool> runningAtScan;
    int starts = 0;
    int reloads = 0;
};

const QString dailyFailure =
    QStringLiteral("Der tägliche Abgleich mit Adressbuch und Kalender ist gescheitert.\n\n");
const QString unchanged = QStringLiteral(" Die Liste bleibt unverändert.");

} // namespace

Q_DECLARE_METATYPE(natalix::SyncAccount)

class TestSyncWindow : public QObject {
    Q_OBJECT
    Radicale m_server;

    SyncAccount account(const QString& book, const QString& calendar = {},
                        const QString& password = QString::fromLatin1(Radicale::password)) {
        return {book.isEmpty() ? QString() : m_server.url(book).toString(),
                calendar.isEmpty() ? QString() : m_server.url(calendar).toString(),
                QString::fromLatin1(Radicale::user), password};
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.error())); }

    // URLs and user in the settings store, the password in the keyring and nowhere else;
    // natalix.ini keeps its eight lines byte for byte.
    void pageRoundTrip_data() {
        QTest::addColumn<SyncAccount>("entered");
        QTest::addColumn<SyncAccount>("stored"); // as a new page shows it
        const SyncAccount full{"https://dav.beispiel.de/anna/kontakte/",
                               "https://dav.beispiel.de/anna/kalender/", "anna", "Pass wört\"1"};
        QTest::newRow("everything") << full << full;
        QTest::newRow("blanks around the URLs")
            << SyncAccount{"  http://127.0.0.1:5232/  ", " http://127.0.0.1:5232/k/ ", "Änne", "x"}
            << SyncAccount{"http://127.0.0.1:5232/", "http://127.0.0.1:5232/k/", "Änne", "x"};
        QTest::newRow("calendar only, password cleared")
            << SyncAccount{"", "https://dav.beispiel.de/k/", "", ""}
            << SyncAccount{"", "https://dav.beispiel.de/k/", "", ""};
    }
    void pageRoundTrip() {
        QFETCH(SyncAccount, entered);
        QFETCH(SyncAccount, stored);
        SyncWindow w;
        const QByteArray ini = readFileBytes(w.harness.dir.optionsPath());
        QCOMPARE(ini.count("\r\n"), 8);
        // An earlier account, to be replaced.
        QVERIFY(w.store({"http://alt/", "http://alt/k/", "alt", "altes-Passwort"}));

        SyncSettingsPage page(*w.controller);
        QCOMPARE(page.windowTitle(), "Adressbuch und Kalender");
        QSignalSpy read(&page, &SyncSettingsPage::passwordRead);
        page.load();
        QVERIFY(read.wait(10000));
        QCOMPARE(page.txtPasswort->text(), "altes-Passwort");
        QCOMPARE(page.txtBenutzer->text(), "alt");
        page.txtAdressbuch->setText(entered.addressBook);
        page.txtKalender->setText(entered.calendar);
        page.txtBenutzer->setText(entered.user);
        page.txtPasswort->setText(entered.password);
        QSignalSpy saved(w.controller.get(), &SyncController::passwordStored);
        QVERIFY(page.apply());
        QVERIFY(saved.wait(10000));

        SyncSettingsPage again(*w.controller);
        QSignalSpy readAgain(&again, &SyncSettingsPage::passwordRead);
        again.load();
        QVERIFY(readAgain.wait(10000));
        QCOMPARE(again.enteredAccount(), stored);
        QCOMPARE(again.lblAbgleich->text(), "");
        QCOMPARE(keyringEntry(w.harness.dir), stored.password);

        const QMap<QString, QString> settings =
            SettingsStore::parseIni(readFileBytes(w.harness.dir.settingsPath()));
        QCOMPARE(settings.value("Abgleich/adressbuch"), stored.addressBook);
        QCOMPARE(settings.value("Abgleich/kalender"), stored.calendar);
        QCOMPARE(settings.value("Abgleich/benutzer"), stored.user);
        QCOMPARE(readFileBytes(w.harness.dir.optionsPath()), ini);
        for (const QString& password : {QString("altes-Passwort"), entered.password})
            if (!password.isEmpty())
                QCOMPARE(filesHolding(w.harness.dir.path, password.toUtf8()), QStringList());
    }

    void pageRefusesWhatIsNoAddress() {
        SyncWindow w;
        QVERIFY(w.store({"http://alt/", "", "alt", "altes-Passwort"}));
        const QByteArray before = readFileBytes(w.harness.dir.settingsPath());
        SyncSettingsPage page(*w.controller);
        page.txtAdressbuch->setText("ftp://127.0.0.1/");
        page.txtKalender->setText("https://anna:geheim@dav.beispiel.de/k/");
        page.txtPasswort->setText("neu");
        QVERIFY(!page.apply());
        QCOMPARE(page.lblAbgleich->text(),
                 "Adressbuch: \"ftp://127.0.0.1/\" ist keine http- oder https-Adresse.\n"
                 "Kalender: Die Adresse enthält ein Passwort; bitte tragen Sie es unter "
                 "\"Passwort\" ein.");
        QTest::qWait(200);
        QCOMPARE(readFileBytes(w.harness.dir.settingsPath()), before);
        QCOMPARE(keyringEntry(w.harness.dir), "altes-Passwort");
    }

    // Every input can be told apart by a screen reader and explains itself.
    void pageIsAccessible() {
        SyncWindow w;
        SyncSettingsPage page(*w.controller);
        const QList<QWidget*> inputs{page.txtAdressbuch, page.txtKalender, page.txtBenutzer,
                                     page.txtPasswort, page.cmdJetztabgleichen};
        QSet<QString> names;
        for (QWidget* input : inputs) {
            QVERIFY2(!input->toolTip().isEmpty(), qPrintable(input->objectName()));
            names.insert(input->accessibleName());
        }
        QCOMPARE(names.size(), inputs.size());
        QVERIFY(!names.contains(QString()));
        QCOMPARE(page.txtPasswort->echoMode(), QLineEdit::Password);
    }

    // "Jetzt abgleichen" changes the list and the calendar exactly as --sync-contacts and
    // --sync-calendar change a copy of the same database, round after round.
    void syncLikeTheCommandLine() {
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", cli.path());
        env.insert("NATALIX_NOW", "2026-01-10T09:00:00");
        env.insert("NATALIX_DAV_USER", Radicale::user);
        env.insert("NATALIX_DAV_PASSWORD", Radicale::password);
        env.remove("NATALIX_DATADIR");

        SyncSettingsPage page(*w.controller);
        page.txtAdressbuch->setText(m_server.url(book).toString());
        page.txtKalender->setText(m_server.url("/anna/fenster-kalender/").toString());
        page.txtBenutzer->setText(Radicale::user);
        page.txtPasswort->setText(Radicale::password);

        struct Round {
            const char* what;
            std::function<bool()> change;
            QStringList list;
        };
        const Radicale& s = m_server;
        const std::vector<Round> rounds{
            {"Anna linked, Bernd added",
             [&] {
                 return s.putVCard(book + "a.vcf", vcard("a", "Anna Beispiel", "1980-03-07")) ==
                            201 &&
                        s.putVCard(book + "b.vcf", vcard("b", "Bernd Brot", "1975-06-01")) == 201;
             },
             {"1 Anna Beispiel 1980-3-7", "2 Otto Eigen 1960-5-5", "3 Bernd Brot 1975-6-1"}},
            {"Anna renamed, Bernd deleted, Carla added",
             [&] {
                 const int st = s.putVCard(book + "a.vcf", vcard("a", "Anna Muster", "1980-03-07"));
                 return (st == 201 || st == 204) && s.remove(book + "b.vcf") == 200 &&
                        s.putVCard(book + "c.vcf", vcard("c", "Carla Cello", "--1224")) == 201;
             },
             {"1 Anna Muster 1980-3-7", "2 Otto Eigen 1960-5-5", "4 Carla Cello 0-12-24"}},
        };
        for (const Round& round : rounds) {
            QVERIFY2(round.change(), round.what);
            w.harness.state().dateiwurdegeaendert = 0;
            const int reloads = w.reloads;
            const qsizetype reports = w.reports.size();
            QTest::mouseClick(page.cmdJetztabgleichen, Qt::LeftButton);
            QVERIFY(!page.cmdJetztabgleichen->isEnabled());
            QVERIFY(page.ProgressBarAbgleich->isVisibleTo(&page));
            QVERIFY(waitFor([&] { return w.reports.size() > reports; }));
            const SyncReport report = w.reports.last();
            QVERIFY2(report.ok, qPrintable(report.message));
            QVERIFY(report.listChanged);
            QCOMPARE(page.lblAbgleich->text(), report.message);
            QVERIFY(page.cmdJetztabgleichen->isEnabled());
            QVERIFY(!page.ProgressBarAbgleich->isVisibleTo(&page));
            QCOMPARE(w.reloads, reloads + 1);
            QCOMPARE(w.harness.state().dateiwurdegeaendert, 1);

            QCOMPARE(w.list(), round.list);
            // The window's cursor holds the new rows, and the form shows the current one.
            QCOMPARE(w.harness.cursor().recordCount(), round.list.size());
            QCOMPARE(w.harness.window().txtName->text(), w.harness.cursor().currentRecord().name);

            const QString db = cli.file("Geburtstage.db");
            const QStringList base{"--datadir", cli.path()};
            output(QStringLiteral(NATALIX_BINARY),
                   base + QStringList{"--sync-contacts", m_server.url(book).toString()}, env);
            output(QStringLiteral(NATALIX_BINARY),
                   base + QStringList{"--sync-calendar",
                                      m_server.url("/anna/zeile-kalender/").toString()},
                   env);
            QString error;
            auto other = TableStore::open(db, Record(), &error);
            QVERIFY2(other, qPrintable(error));
            std::vector<Record> expected;
            for (StoredRow& r : other->loadAll())
                expected.push_back(r.record);
            QCOMPARE(byNumber(w.harness.storedRecords()), byNumber(expected));
            const QString calendar = dumpCalendar(m_server, "/anna/fenster-kalender/");
            QVERIFY2(calendar.contains("natalix-1 2026-03-07 "), qPrintable(calendar));
            QCOMPARE(calendar, dumpCalendar(m_server, "/anna/zeile-kalender/"));
        }
    }

    // A failing daily sync: one message a day however many ticks come, the day's reminders
    // anyway, the list as it was.
    void dailyFailureOncePerDay_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password")
            << "falsch"
            << "Der Server 127.0.0.1 hat die Anmeldung abgelehnt (401). Benutzername und "
               "Passwort prüfen (Optionen, Seite \"Adressbuch und Kalender\")." +
                   unchanged;
        QTest::newRow("no password stored")
            << ""
            << "Der Server 127.0.0.1 hat die Anmeldung abgelehnt (401). Benutzername und "
               "Passwort prüfen (Optionen, Seite \"Adressbuch und Kalender\")." +
                   unchanged;
        QTest::newRow("server stopped")
            << "stopped"
            << "Der Server 127.0.0.1 ist nicht erreichbar (Verbindung abgelehnt)." + unchanged;
    }
    void dailyFailureOncePerDay() {
        QFETCH(QString, how);
        QFETCH(QString, message);
        const QString book = "/anna/taeglich/";
        m_server.makeAddressBook(book);
        QVERIFY(m_server.putVCard(book + "n.vcf", vcard("n", "Neu Hinzu", "1990-02-02")) >= 200);
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        SyncAccount a = account(book, {}, how == "stopped" ? "geheim" : how);
        if (how == "stopped") {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            QUrl url(a.addressBook);
            url.setPort(closed.serverPort());
            a.addressBook = url.toString();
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
            QCOMPARE(m.text, dailyFailure + message);
            QCOMPARE(m.title, "Adressbuch und Kalender");
        }
        QCOMPARE(w.starts, 3);
        QCOMPARE(w.scans.size(), 3);
        const QStringList due{"Anna Beispiel wird am 7.3.2026 46 Jahre alt ...",
                              "Anna Beispiel wird morgen 46 Jahre alt ...",
                              "Anna Beispiel wird heute 46 Jahre alt ..."};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(w.scans[i].lines, QStringList{due[i]});
        QCOMPARE(w.list(), QStringList{"1 Anna Beispiel 1980-3-7"});
    }

    // A server that does not answer: the window's event loop runs on, the day's scan waits
    // no longer than the limit, the sync ends at its deadline with one message.
    void slowServerBlocksNothing() {
        ScriptedHttp http;
        ScriptedHttp::Answer silent;
        silent.silent = true;
        http.on("PROPFIND", "/langsam/", silent);
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        w.controller->setRequestTimeout(1500);
        w.controller->setScanWaitLimit(300);
        QVERIFY(w.store({http.url("/langsam/").toString(), "", "anna", "geheim"}));
        w.harness.finishSplash();
        w.harness.services.answerMessage(answer::ok);
        w.harness.services.setToday(2026, 3, 7, 9, 0);

        int beats = 0;
        QTimer heart;
        QObject::connect(&heart, &QTimer::timeout, [&] { ++beats; });
        heart.start(20);
        QElapsedTimer clock;
        clock.start();
        qint64 scannedAt = -1;
        QObject::connect(&w.harness.window().reminders(), &ReminderCore::scanned,
                         w.controller.get(), [&] { scannedAt = clock.elapsed(); });
        w.harness.window().timer1Tick();
        QVERIFY(w.controller->isRunning());
        QCOMPARE(scannedAt, -1); // held for the sync
        QVERIFY(waitFor([&] { return !w.controller->isRunning(); }, 10000));
        const qint64 ended = clock.elapsed();
        QTest::qWait(50);
        QVERIFY2(scannedAt >= 250 && scannedAt < 1200, qPrintable(QString::number(scannedAt)));
        QCOMPARE(w.runningAtScan, QList<bool>{true});
        QCOMPARE(w.scans.first().lines, QStringList{"Anna Beispiel wird heute 46 Jahre alt ..."});
        QVERIFY2(ended >= 1400, qPrintable(QString::number(ended)));
        // The loop never stood still for long.
        QVERIFY2(beats >= ended / 20 / 2,
                 qPrintable(QStringLiteral("%1 beats in %2 ms").arg(beats).arg(ended)));
        QCOMPARE(w.harness.services.messages.size(), 1);
        QCOMPARE(w.harness.services.messages.first().text,
                 dailyFailure +
                     "Der Server 127.0.0.1 hat nicht innerhalb von 1.5 Sekunden "
                     "geantwortet." +
                     unchanged);
        w.tick(2026, 3, 7, 5);
        QCOMPARE(w.harness.services.messages.size(), 1);
    }

    // While one sync runs, neither a click nor the day's first tick starts another.
    void oneAtATime() {
        ScriptedHttp http;
        ScriptedHttp::Answer silent;
        silent.silent = true;
        http.on("PROPFIND", "/still/", silent);
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        w.controller->setRequestTimeout(1000);
        const SyncAccount a{http.url("/still/").toString(), "", "anna", "geheim"};
        QVERIFY(w.store(a));
        w.harness.finishSplash();
        QVERIFY(w.controller->syncNow(a));
        QVERIFY(!w.controller->syncNow(a));
        SyncSettingsPage page(*w.controller);
        QVERIFY(!page.cmdJetztabgleichen->isEnabled());
        w.harness.services.setToday(2026, 3, 7);
        w.harness.window().timer1Tick();
        QVERIFY(waitFor([&] { return !w.controller->isRunning(); }, 10000));
        QTest::qWait(50);
        QCOMPARE(w.starts, 1);
        QCOMPARE(http.requests(), QStringList{"PROPFIND /still/"});
        // The tick's scan waited for the running sync, then came once.
        QCOMPARE(w.scans.size(), 1);
        // A sync started by hand reports on the page, not in a message.
        QCOMPARE(w.harness.services.messages.size(), 0);
        QVERIFY(page.cmdJetztabgleichen->isEnabled());
    }

    // Work on the table, begun before the sync or while it asks the server, holds it back;
    // it goes on when the work is over.
    void waitsForTableWork_data() {
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("during");
        for (const bool during : {false, true}) {
            const char* when = during ? ", begun during the sync" : ", begun before";
            QTest::addRow("a transaction (a list being loaded)%s", when) << "transaction" << during;
            QTest::addRow("the busy display%s", when) << "busy" << during;
            QTest::addRow("a command moving the record%s", when) << "locked" << during;
        }
    }
    void waitsForTableWork() {
        QFETCH(QString, work);
        QFETCH(bool, during);
        const QString book = "/anna/warten/";
        m_server.makeAddressBook(book);
        QVERIFY(m_server.putVCard(book + "w.vcf", vcard("w", "Wera Warte", "1991-04-04")) >= 200);
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        FrmMain& window = w.harness.window();
        Cursor& cursor = w.harness.cursor();
        const std::map<QString, std::pair<std::function<void()>, std::function<void()>>> works{
            {"transaction", {[&] { cursor.begin(); }, [&] { cursor.commit(); }}},
            {"busy",
             {[&] { window.enterBusyDisplay(1, "Datei wird geladen ..."); },
              [&] { window.leaveBusyDisplay(); }}},
            {"locked",
             {[&] { w.harness.state().testengesperrt = 1; },
              [&] { w.harness.state().testengesperrt = 0; }}},
        };
        if (!during)
            works.at(work).first();
        QVERIFY(w.controller->syncNow(account(book)));
        if (during)
            works.at(work).first();
        QTest::qWait(1500);
        QVERIFY(w.controller->isRunning());
        QCOMPARE(cursor.recordCount(), 1);
        QCOMPARE(w.reloads, 0);
        works.at(work).second();
        QVERIFY(waitFor([&] { return !w.controller->isRunning(); }));
        QVERIFY2(w.reports.last().ok, qPrintable(w.reports.last().message));
        QCOMPARE(cursor.recordCount(), 2);
        QCOMPARE(w.list(), (QStringList{"1 Anna Beispiel 1980-3-7", "2 Wera Warte 1991-4-4"}));
    }

    // What the user was typing when the contacts changed the list is kept.
    void editInProgressIsKept() {
        const QString book = "/anna/tippen/";
        m_server.makeAddressBook(book);
        QVERIFY(m_server.putVCard(book + "t.vcf", vcard("t", "Till Tinte", "1985-08-08")) >= 200);
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        QLineEdit* name = w.harness.window().txtName;
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, " Maria");
        QVERIFY(w.harness.cursor().hasPendingChanges());
        const SyncReport r = w.now(account(book));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(w.list(),
                 (QStringList{"1 Anna Beispiel Maria 1980-3-7", "2 Till Tinte 1985-8-8"}));
        QCOMPARE(name->text(), w.harness.cursor().currentRecord().name);
        QCOMPARE(name->text(), "Anna Beispiel Maria");
    }

    // --sync-contacts without NATALIX_DAV_* takes the account the window stored; the
    // environment wins over it.
    void commandLineUsesTheStoredAccount_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("fromEnvironment"); // "-": not set
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("list");
        const QStringList synced{"1 Anna Beispiel 1980-3-7", "2 Zeno Zeile 1970-10-10"};
        const QStringList before{"1 Anna Beispiel 1980-3-7"};
        QTest::newRow("stored password") << "geheim"
                                         << "-" << 0 << synced;
        QTest::newRow("stored password wrong") << "falsch"
                                               << "-" << 1 << before;
        QTest::newRow("the environment wins") << "falsch"
                                              << "geheim" << 0 << synced;
        QTest::newRow("none stored") << ""
                                     << "-" << 1 << before;
    }
    void commandLineUsesTheStoredAccount() {
        QFETCH(QString, stored);
        QFETCH(QString, fromEnvironment);
        QFETCH(int, code);
        QFETCH(QStringList, list);
        const QString book = "/anna/zeile/";
        m_server.makeAddressBook(book);
        QVERIFY(m_server.putVCard(book + "z.vcf", vcard("z", "Zeno Zeile", "1970-10-10")) >= 200);
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        QVERIFY(w.store(account(book, {}, stored)));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"NATALIX_DAV_USER", "NATALIX_DAV_PASSWORD", "NATALIX_DATADIR"})
            env.remove(QString::fromLatin1(name));
        if (fromEnvironment != "-")
            env.insert("NATALIX_DAV_PASSWORD", fromEnvironment);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(NATALIX_BINARY), {"--datadir", w.harness.dir.path, "--sync-contacts",
                                                 m_server.url(book).toString()});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == code, qPrintable(err));
        if (code != 0)
            QVERIFY2(err.contains("hat die Anmeldung abgelehnt (401). Benutzername und Passwort "
                                  "prüfen (Optionen, Seite \"Adressbuch und Kalender\", oder "
                                  "NATALIX_DAV_USER, NATALIX_DAV_PASSWORD). Die Liste bleibt "
                                  "unverändert."),
                     qPrintable(err));
        QCOMPARE(w.list(), list);
    }

    void notSetUpDoesNothing() {
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        w.harness.finishSplash();
        w.tick(2026, 3, 7);
        QCOMPARE(w.starts, 0);
        QCOMPARE(w.scans.size(), 1);
        const SyncReport r = w.now({});
        QVERIFY(!r.ok);
        QCOMPARE(r.message, "Weder ein Adressbuch noch ein Kalender ist eingetragen.");
    }
};

QTEST_MAIN(TestSyncWindow)
#include "test_syncwindow.moc"
