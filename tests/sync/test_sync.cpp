// The whole sync against real servers (Radicale, Xandikos, misbehaving proxies in front of
// them): the command line, and the window's page and controller with a Secret Service. What a
// round changes is the plans'; here what only whole rounds show. syncgui.cmake runs the
// functions in three groups; a new function goes into one of them.
#include "sync/contactsync.h"
#include "sync/davclient.h"
#include "sync/linkstore.h"
#include "sync/syncsettingspage.h"
#include "sync/syncwindow.h"

#include "contacts/contactimport.h"
#include "reminder/remindercore.h"
#include "support/processes.h"
#include "support/radicale.h"
#include "support/scriptedhttp.h"
#include "support/windowharness.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace natalix;
using namespace natalix::test;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    return QTest::qWaitFor(done, ms);
}

struct Result {
    int code = -1; // -1: did not end by itself (killed, or hangs)
    QString out, err;
};

const QString unchanged = " Die Liste bleibt unverändert.";
const QString refused =
    "Der Server 127.0.0.1 hat die Anmeldung abgelehnt (401). Benutzername und Passwort prüfen ";
// The command line's words when a run would take most linked records away.
const QString held = "würde %1 von %2 verknüpften Einträgen aus der Liste entfernen. Das muss "
                     "bestätigt werden. Die Liste bleibt unverändert.\nSind die Kontakte "
                     "wirklich gelöscht, bestätigen Sie mit: natalix --sync-contacts ";

// Records "Nummer|Name|Jahr|Monat|Tag".
std::vector<Record> records(const QStringList& lines) {
    std::vector<Record> out;
    for (const QString& line : lines) {
        const QStringList f = line.split(u'|');
        out.push_back(makeRecord(f[0].toInt(), f[1], f[2].toInt(), f[3].toInt(), f[4].toInt()));
    }
    return out;
}

// "Nummer Name Jahr-Monat-Tag", " m<year>" when the first reminder is marked; by number.
QStringList listed(std::vector<Record> rs) {
    std::sort(rs.begin(), rs.end(), [](auto& a, auto& b) { return a.nummer < b.nummer; });
    QStringList out;
    for (const Record& r : rs)
        out << QString::asprintf("%d %s %d-%d-%d", r.nummer, qUtf8Printable(r.name), r.jahr,
                                 r.monat, r.tag) +
                   (r.marker[0] ? QString::asprintf(" m%d", r.marker[0]) : QString());
    return out;
}

// The program run as a user would, with its own data folder and the server's credentials.
struct Program {
    TempDataDir dir;
    QString password = Radicale::password;
    QString data() const { return dir.file("daten"); }

    // `through`: started so that this proxy can kill it.
    Result run(const QStringList& args, const DavProxy* through = nullptr) const {
        RunSetup setup;
        setup.home = dir.path();
        setup.env = {{"NATALIX_NOW", "2026-01-10T09:00:00"},
                     {"NATALIX_DAV_USER", Radicale::user},
                     {"NATALIX_DAV_PASSWORD", password}};
        setup.timeoutMs = 60000;
        QStringList all = QStringList{"--datadir", data()} + args;
        if (through) {
            setup.program = "/bin/sh";
            all = through->killableCommand() + all;
        }
        const RunResult r = runNatalix(all, setup);
        return {r.finished ? r.code : -1, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
    }
    std::unique_ptr<TableStore> open() const {
        QDir().mkpath(data());
        return TableStore::open(data() + "/Geburtstage.db", makeRecord(1, "Probe", 1980, 3, 7),
                                nullptr);
    }
    bool load(const QStringList& lines) const {
        const auto store = open();
        return store && store->replaceAll(records(lines));
    }
    QStringList list() const {
        std::vector<Record> out;
        if (const auto store = open())
            for (const StoredRow& row : store->loadAll())
                out.push_back(row.record);
        return listed(out);
    }
};

// The calendar's events as calendar_dump.py reads them back: "name UID SUMMARY" lines.
QString dumpCalendar(const Radicale& server, const QString& path) {
    RunSetup s;
    s.home = QDir::tempPath();
    s.program = "/usr/bin/python3";
    s.timeoutMs = 30000;
    const RunResult r =
        runNatalix({NATALIX_TEST_SOURCES "/sync/calendar_dump.py", server.url(path).toString(),
                    Radicale::user, Radicale::password},
                   s);
    return r.finished ? QString::fromUtf8(r.out + r.err).trimmed() : "verifier hangs";
}

// The events of a list as listed() writes it, as dumpCalendar() reads them back.
QString events(const QStringList& list) {
    static const QRegularExpression entry("^(\\d+) (.+) (\\d+)-\\d+-\\d+( m\\d+)?$");
    QStringList out;
    for (const QString& line : list) {
        const QRegularExpressionMatch m = entry.match(line);
        out << QStringLiteral("natalix-%1.ics natalix-%1 %2").arg(m.captured(1), m.captured(2)) +
                   (m.captured(3) == u"0" ? QString() : " (*" + m.captured(3) + u')');
    }
    out.sort();
    return out.join(u'\n');
}

// Cards "uid|name|birthday" put into the address book, "uid" removed from it.
bool change(const Radicale& server, const QString& book, const QStringList& cards) {
    for (const QString& card : cards) {
        const QStringList f = card.split(u'|');
        const QString href = book + f[0] + ".vcf";
        const int status = f.size() == 1 ? server.remove(href)
                                         : server.curl("PUT", href, vcard(f[0], f[1], f[2]),
                                                       "text/vcard; charset=utf-8");
        if (status < 200 || status >= 300)
            return false;
    }
    return true;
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
        QVERIFY(waitFor([&] { return !controller->isRunning(); }));
        // A failure's message is posted when the sync ends: it is due now.
        QCoreApplication::processEvents();
    }
    QStringList list() { return listed(harness.storedRecords()); }

    WindowHarness harness;
    SyncHost* controller = nullptr; // the window's
    QList<SyncReport> reports;
    QStringList scans;
    int starts = 0, reloads = 0;
};

} // namespace

Q_DECLARE_METATYPE(natalix::SyncAccount)

#define NEEDS_KEYRING()                                                                            \
    if (!m_noKeyring.isEmpty())                                                                    \
    QSKIP(qPrintable("No Secret Service for this test: " + m_noKeyring))

class TestSync : public QObject {
    Q_OBJECT
    QString m_noKeyring; // why the GNOME keyring cannot run here (with-keyring.sh found out)
    Radicale m_server;
    // Behind proxies, with collections of their own per test row.
    Radicale m_radicale, m_xandikos;
    DavProxy m_radicaleProxy, m_xandikosProxy;
    bool m_peersUp = false; // started by the first test that needs them
    const SyncAccount m_old{"http://alt/", "http://alt/k/", "alt", "altes-Passwort"};

    struct Peer {
        Radicale* server;
        DavProxy* proxy;
        QString path; // the row's own collection; empty when it could not be made
    };
    Peer peer(const QString& name, bool calendar) {
        if (!m_peersUp)
            m_peersUp = m_radicale.start() && m_xandikos.startXandikos() &&
                        m_radicaleProxy.start(m_radicale.url()) &&
                        m_xandikosProxy.start(m_xandikos.url());
        if (!m_peersUp)
            return {};
        const bool x = name == u"xandikos";
        Peer p{x ? &m_xandikos : &m_radicale, x ? &m_xandikosProxy : &m_radicaleProxy, {}};
        QString slug = QString(QTest::currentDataTag()).toLower();
        slug.replace(QRegularExpression("[^a-z0-9]+"), "-");
        const QString path =
            (x ? (calendar ? "/anna/calendars/" : "/anna/contacts/") : "/anna/") + slug + u'/';
        if (calendar ? p.server->makeCalendar(path) : p.server->makeAddressBook(path))
            p.path = path;
        return p.proxy->setRules("[]") ? p : Peer{};
    }
    SyncAccount account(const QString& book, const QString& password = Radicale::password) {
        return {m_server.url(book).toString(), {}, Radicale::user, password};
    }
    // An address book on the main server holding one contact.
    QString book(const QString& path, const QString& card) {
        m_server.makeAddressBook(path);
        return change(m_server, path, {card}) ? path : "";
    }

private slots:
    void initTestCase() {
        m_noKeyring = qEnvironmentVariable("NATALIX_NO_KEYRING");
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    }

    // Round after round, "Jetzt abgleichen" on the page keeps the list, the window's form and
    // the calendar alike; when every linked contact goes, it asks first. (The command line's
    // own words and --allow-removals: runs.)
    void rounds() {
        NEEDS_KEYRING();
        const QString book = m_server.url("/anna/fenster-buch/").toString();
        const QString calendar = "/anna/fenster-kalender/";
        QVERIFY(m_server.makeAddressBook(QUrl(book).path()) && m_server.makeCalendar(calendar));
        std::vector<Record> start = records({"1|Anna Beispiel|1980|3|7", "2|Otto Eigen|1960|5|5"});
        start[0].marker = {2025, 0, 0};
        SyncWindow w(start);
        SyncSettingsPage page(*w.controller);
        page.txtAdressbuch->setText(book);
        page.txtKalender->setText(m_server.url(calendar).toString());
        page.txtBenutzer->setText(Radicale::user);
        // No password typed: the one stored in the keyring.
        QVERIFY(w.store({"", "", Radicale::user, Radicale::password}));
        const QStringList renamed{"1 Anna Muster 1980-3-7 m2025", "2 Otto Eigen 1960-5-5",
                                  "3 Bernd Brot 0-6-1"};
        // The cards changed, the removals confirmed, whether the list changes, the list after.
        const std::tuple<QStringList, bool, bool, QStringList> rounds[] = {
            {{"a|Anna Beispiel|1980-03-07", "b|Bernd Brot|--0601"},
             false,
             true,
             {"1 Anna Beispiel 1980-3-7 m2025", "2 Otto Eigen 1960-5-5", "3 Bernd Brot 0-6-1"}},
            {{"a|Anna Muster|1980-03-07"}, false, true, renamed},
            {{"a", "b"}, false, false, renamed},
            {{}, true, true, {"2 Otto Eigen 1960-5-5"}},
        };
        for (const auto& [cards, confirm, changed, expected] : rounds) {
            QVERIFY2(change(m_server, QUrl(book).path(), cards), qPrintable(cards.join(u',')));
            w.harness.state().dateiwurdegeaendert = 0;
            const int reloads = w.reloads;
            const qsizetype reports = w.reports.size();
            const bool asks = confirm || !changed;
            if (asks)
                w.harness.services.answerMessage(confirm ? answer::yes : answer::no);
            QTest::mouseClick(page.cmdJetztabgleichen, Qt::LeftButton);
            QVERIFY(!page.cmdJetztabgleichen->isEnabled());
            QVERIFY(page.ProgressBarAbgleich->isVisibleTo(&page));
            QVERIFY(waitFor([&] { return w.reports.size() > reports; }));
            QVERIFY2(w.harness.services.allAnswered(), qPrintable(w.harness.services.unexpected));
            QVERIFY2(w.reports.last().ok == changed, qPrintable(w.reports.last().message));
            QCOMPARE(page.lblAbgleich->text(), w.reports.last().message);
            QVERIFY(page.cmdJetztabgleichen->isEnabled());
            QVERIFY(!page.ProgressBarAbgleich->isVisibleTo(&page));
            QCOMPARE(w.reloads, reloads + int(changed));
            QCOMPARE(w.harness.state().dateiwurdegeaendert, int(changed));
            if (asks) {
                const MessageRequest& asked = w.harness.services.messages.last();
                QCOMPARE(asked.text, "Im Adressbuch " + book +
                                         " fehlen 2 von 2 Kontakten, die mit Einträgen der Liste "
                                         "verknüpft sind. Vielleicht wurde das Adressbuch geleert "
                                         "oder die Adresse zeigt auf ein anderes.\n\nSollen diese "
                                         "2 Einträge aus der Liste entfernt werden?");
                QCOMPARE(asked.defaultButton, answer::no);
            }
            QCOMPARE(w.list(), expected);
            // The window's cursor holds the new rows, and the form shows the current one.
            QCOMPARE(w.harness.cursor().recordCount(), expected.size());
            QCOMPARE(w.harness.window().txtName->text(), w.harness.cursor().currentRecord().name);
            QCOMPARE(dumpCalendar(m_server, calendar), events(expected));
        }
    }

    // A command-line run after a first sync, against a misbehaving server (the proxy's rules),
    // a collection changed by another program, or where it cannot run: status, words (the
    // parts of `message` split at "…"; "=": all the output), the state after it (listed() or
    // dumpCalendar(); "": the database byte for byte), the list after a later good run with
    // --allow-removals. Short of "this contact is gone", no record goes; an address book made
    // anew goes only on the user's word. Three parts run apart: calendars, rules, the rest.
    void runs_data() { runTable(0); }
    void serverFaults_data() { runTable(1); }
    void serverFaults() { runs(); }
    void failures_data() { runTable(2); }
    void failures() { runs(); }

private:
    void runTable(int part) {
        QTest::addColumn<QString>("server"); // "… calendar": --sync-calendar
        QTest::addColumn<QString>("change"); // between the first sync and this run
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("later"); // empty: no later run
        QStringList all{"1 Otto Eigen 1960-5-5"}, renamed = all;
        for (int i = 0; i < 6; ++i) {
            all << QStringLiteral("%1 Kontakt %2 1990-1-%3").arg(i + 2).arg(i).arg(i + 1);
            renamed << QStringLiteral("%1 Neu %2 1990-1-%3").arg(i + 2).arg(i).arg(i + 1);
        }
        const QString undelivered =
            "hat 6 von 6 angefragten Kontakten nicht geliefert." + unchanged;
        const auto multiget = [](const char* rest) {
            return QByteArray(R"([{"method": "REPORT", "contains": "addressbook-multiget", )") +
                   rest + "}]";
        };
        const QString published = events({"1 Anna Beispiel 1980-3-7", "2 Bert Brot 1990-1-1"});
        auto row = [part](const char* name, const char* server, const char* change,
                          const QByteArray& rules, int code, const QString& message,
                          const QString& after, const QStringList& later = {}) {
            if (part == (rules != "[]" ? 1 : QByteArray(server).endsWith("calendar") ? 0 : 2))
                QTest::newRow(name) << QString(server) << QString(change) << rules << code
                                    << message << after << later;
        };
        row("multiget answered by an empty 207", "radicale", "rename all",
            multiget(R"("do": "answer", "status": 207, "body": "<multistatus xmlns='DAV:'/>")"), 1,
            undelivered, "", renamed);
        row("multiget answer cut off", "xandikos", "rename all",
            multiget(
                R"("do": "answer", "status": 207, "body": "<d:multistatus xmlns:d='DAV:'><d:response><d:href>/a/")"),
            1,
            "ist unbrauchbar: kein wohlgeformtes XML (Premature end of document., Zeile 1)." +
                unchanged,
            "", renamed);
        row("reply to the listing lost", "xandikos", "rename all",
            R"([{"method": "REPORT", "contains": "sync-collection", "do": "lose-reply"}])", 1,
            unchanged.trimmed(), "", renamed);
        row("reply to the multiget lost", "radicale", "rename all",
            multiget(R"("do": "lose-reply")"), 1, unchanged.trimmed(), "", renamed);
        row("a vCard that does not parse", "radicale", "rename all",
            multiget(
                R"("do": "answer", "status": 207, "body": "<multistatus xmlns='DAV:' xmlns:C='urn:ietf:params:xml:ns:carddav'><response><href>%10.vcf</href><propstat><prop><getetag>9</getetag><C:address-data>Hallo</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>")"),
            1, "ist keine lesbare vCard: BEGIN:VCARD fehlt." + unchanged, "", renamed);
        // Only a 404 says a contact is gone; the first member, refused, is kept as it was.
        row("a member refused in the listing", "radicale", "",
            R"([{"method": "REPORT", "contains": "sync-collection", "do": "answer", "status": 207,
                 "body": "<multistatus xmlns='DAV:'><response><href>%10.vcf</href><status>HTTP/1.1 403 Forbidden</status></response><sync-token>x</sync-token></multistatus>"}])",
            0, "0 Geburtstage übernommen, 0 geändert, 0 entfernt", all.join(u'\n'));
        row("address book deleted and made anew", "xandikos", "recreate", "[]", 1,
            held.arg(6).arg(6), "", {all[0]});
        // Only what changed travels: a vCard asked for although its ETag is the same fails.
        row("nothing changed: no vCard asked for", "radicale", "",
            multiget(R"("do": "answer", "status": 500)"), 0,
            "0 Geburtstage übernommen, 0 geändert, 0 entfernt", all.join(u'\n'));
        for (const char* server : {"xandikos", "radicale"})
            row(server == QString("radicale") ? "stale sync token, Radicale" : "stale sync token",
                server, "stale token",
                R"([{"method": "REPORT", "contains": "%11.vcf", "do": "answer", "status": 500}])",
                0, "0 Geburtstage übernommen, 1 geändert, 0 entfernt",
                (QStringList{all[0], renamed[1]} + all.mid(2)).join(u'\n'));
        row("wrong password", "radicale", "password", "[]", 1,
            refused + "(NATALIX_DAV_USER, NATALIX_DAV_PASSWORD)." + unchanged + "\n", "");
        row("nobody listens", "radicale", "closed", "[]", 1,
            "ist nicht erreichbar (Verbindung abgelehnt)." + unchanged + "\n", "");
        row("untrusted certificate", "radicale", "tls", "[]", 1,
            "Die verschlüsselte Verbindung zu 127.0.0.1 ist gescheitert; das Zertifikat des "
            "Servers wurde nicht anerkannt (…)." +
                unchanged + "\n",
            "");
        for (const char* server : {"radicale", "radicale calendar"})
            row(qPrintable("the window runs, " + QString(server)), server, "lock", "[]", 2,
                "Natalix läuft bereits mit diesem Datenordner. Ein Abgleich mit dem", "");
        // A calendar: what the second run counts and leaves, with the real servers' ETags and
        // If-Match. An event edited there is put back and counted; one the program never wrote
        // is left alone and named; a UID taken by an imported event is a failure with the
        // server's words. (Which event is put, deleted or left is the plan's.)
        row("a record renamed, one removed, one added", "radicale calendar", "list", "[]", 0,
            "1 neu, 1 geändert, 1 gelöscht, 0 unverändert.\n",
            events({"1 Anna Muster 1980-3-7", "3 Cora Dach 1970-7-7"}));
        row("event edited in the calendar", "xandikos calendar", "event natalix-1.ics natalix-1",
            "[]", 0,
            "1 neu, 0 geändert, 0 gelöscht, 1 unverändert, 1 im Kalender geänderter Termin "
            "überschrieben.\n",
            published + "\nnatalix-3.ics natalix-3 Cora Dach (*1970)");
        row("UID taken by an imported event", "xandikos calendar", "event eingelesen.ics natalix-3",
            "[]", 1,
            "Der Server lehnt den Termin natalix-3.ics ab: 412 Precondition Failed "
            "(no-uid-conflict). Vielleicht steht ein Termin mit derselben UID schon im "
            "Kalender, etwa aus einer importierten Kalenderdatei.",
            "eingelesen.ics natalix-3 Von Hand\n" + published);
        row("our name taken by an event made by hand", "radicale calendar",
            "event natalix-3.ics von-hand", "[]", 1,
            ": 0 neu, 0 geändert, 0 gelöscht, 2 unverändert.\nNicht geschrieben, weil im "
            "Kalender schon ein Termin dieses Namens steht, den Natalix nicht angelegt hat "
            "(vielleicht aus einer importierten Kalenderdatei): natalix-3.ics\n",
            published + "\nnatalix-3.ics von-hand Von Hand");
        row("an address book where the calendar was", "radicale calendar", "recreate", "[]", 1,
            "=Unter %1 liegt kein CalDAV-Kalender.\nBis dahin: Kalender %1: 0 neu, 0 "
            "geändert, 0 gelöscht, 0 unverändert.\n",
            "");
    }

private slots:
    void runs() {
        QFETCH(QString, server);
        QFETCH(QString, change);
        QFETCH(QByteArray, rules);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, after);
        QFETCH(QStringList, later);
        const bool calendar = server.endsWith(u" calendar");
        const Peer p = peer(server.section(u' ', 0, 0), calendar);
        QVERIFY2(!p.path.isEmpty(), qPrintable(m_radicale.error() + m_xandikos.error()));
        const QString mode = calendar ? "--sync-calendar" : "--sync-contacts";
        QString url = p.proxy->url(p.path).toString();
        auto cards = [&](const QString& prefix, int n) {
            QStringList out;
            for (int i = 0; i < n; ++i)
                out << QStringLiteral("%1|%2 %1|1990-01-0%3").arg(i).arg(prefix).arg(i + 1);
            return out;
        };
        const QStringList two{"1|Anna Beispiel|1980|3|7", "2|Bert Brot|1990|1|1"};
        Program program;
        QVERIFY(calendar || ::change(*p.server, p.path, cards("Kontakt", 6)));
        QVERIFY(program.load(calendar ? two : QStringList{"1|Otto Eigen|1960|5|5"}));
        QCOMPARE(program.run({mode, url}).out,
                 QString(calendar ? "Kalender %1: 2 neu, 0 geändert, 0 gelöscht, 0 unverändert.\n"
                                  : "Adressbuch %1: 6 Geburtstage übernommen, 0 geändert, 0 "
                                    "entfernt, 0 verknüpft.\n")
                     .arg(url));

        Radicale other; // where the run cannot reach the server
        QLockFile lock(program.data() + "/natalix.lock");
        if (change == u"rename all" || change == u"stale token") {
            QVERIFY(::change(*p.server, p.path, cards("Neu", change == u"stale token" ? 1 : 6)));
        } else if (change == u"recreate") { // as an address book, where a calendar was too
            QVERIFY(p.server->remove(p.path) < 300 && p.server->makeAddressBook(p.path));
        } else if (change == u"tls" || change == u"closed") {
            QVERIFY2(other.start(change == u"tls"), qPrintable(other.error()));
            url = other.url(p.path).toString();
            if (change == u"closed")
                other.kill();
        } else if (change == u"lock") {
            QVERIFY(lock.tryLock(0));
        } else if (change == u"password") {
            program.password = "falsch";
        } else if (change.startsWith(u"event ")) { // made by hand: its resource name and UID
            const QStringList f = change.split(u' ');
            QVERIFY(p.server->curl("PUT", p.path + f[1],
                                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hand//DE\r\n"
                                   "BEGIN:VEVENT\r\nUID:" +
                                       f[2].toUtf8() +
                                       "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:"
                                       "20260606\r\nSUMMARY:Von Hand\r\nEND:VEVENT\r\n"
                                       "END:VCALENDAR\r\n",
                                   "text/calendar") < 300);
        }
        if (change == u"stale token")
            QVERIFY(
                DavLinkStore(*program.open()).setSyncToken(url, "http://example.org/ns/sync/1"));
        if (calendar)
            QVERIFY(program.load(change == u"list"
                                     ? QStringList{"1|Anna Muster|1980|3|7", "3|Cora Dach|1970|7|7"}
                                     : two + QStringList{"3|Cora Dach|1970|7|7"}));
        const QByteArray before = readFileBytes(program.data() + "/Geburtstage.db");

        QVERIFY(p.proxy->setRules(QByteArray(rules).replace("%1", p.path.toUtf8())));
        const Result r = program.run({mode, url});
        const QString said = r.out + r.err;
        QVERIFY2(r.code == code, qPrintable(QString::number(r.code) + ": " + said));
        if (message.startsWith(u'='))
            QCOMPARE(said, message.mid(1).arg(url));
        else
            for (const QString& part : message.split(u'…'))
                QVERIFY2(said.contains(part), qPrintable(said));
        QVERIFY2(!said.contains(Radicale::password), qPrintable(said));
        if (after.isEmpty())
            QCOMPARE(readFileBytes(program.data() + "/Geburtstage.db"), before);
        else
            QCOMPARE(calendar ? dumpCalendar(*p.server, p.path) : program.list().join(u'\n'),
                     after);
        if (!later.isEmpty()) {
            QVERIFY(p.proxy->setRules("[]"));
            QCOMPARE(program.run({mode, url, "--allow-removals"}).code, 0);
            QCOMPARE(program.list(), later);
        }
    }

    // However a publication breaks off (the program killed before or after the n-th request
    // reached the server, or the reply lost), the next run ends well and the calendar holds one
    // event per record. The list switches between two states: PROPFIND, PUT natalix-1
    // (renamed), PUT of a new event, DELETE of a removed one.
    void calendarConverges_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("faults");
        QStringList radicale;
        for (int n = 2; n <= 4; ++n)
            for (const char* how : {"kill-before", "kill-after", "lose-reply"})
                radicale << QStringLiteral(R"([{"nth": %1, "do": "%2"}])").arg(n).arg(how);
        QTest::newRow("radicale") << "radicale" << radicale;
        QTest::newRow("xandikos") << "xandikos"
                                  << QStringList{R"([{"nth": 2, "do": "lose-reply"}])",
                                                 R"([{"nth": 3, "do": "kill-after"}])"};
    }

    void calendarConverges() {
        QFETCH(QString, server);
        QFETCH(QStringList, faults);
        const Peer p = peer(server, true);
        QVERIFY2(!p.path.isEmpty(), qPrintable(m_radicale.error() + m_xandikos.error()));
        const QString url = p.proxy->url(p.path).toString();
        const QStringList lists[2] = {
            {"1|Anna Beispiel|1980|3|7", "2|Bert Brot|1990|1|1", "3|Cora Dach|1970|7|7"},
            {"1|Anna Muster|1980|3|7", "3|Cora Dach|1970|7|7", "4|Dora Eis|2000|2|29"}};
        Program program;
        QVERIFY(program.load(lists[0]));
        QCOMPARE(program.run({"--sync-calendar", url}).code, 0);
        int now = 0;
        for (const QString& fault : faults) {
            now = 1 - now;
            QVERIFY(program.load(lists[now]));
            QVERIFY(p.proxy->setRules(fault.toUtf8()));
            const Result broken = program.run({"--sync-calendar", url}, p.proxy);
            // A lost reply to the DELETE may end well: the request is sent again on a fresh
            // connection, and 404 means gone.
            QVERIFY2(broken.code != 0 || fault == R"([{"nth": 4, "do": "lose-reply"}])",
                     qPrintable(fault + ": " + broken.out));
            QVERIFY(p.proxy->setRules("[]"));
            const Result settled = program.run({"--sync-calendar", url});
            QVERIFY2(settled.code == 0, qPrintable(fault + ": " + settled.err));
            QCOMPARE(dumpCalendar(*p.server, p.path), events(listed(records(lists[now]))));
        }
        QCOMPARE(program.run({"--sync-calendar", url}).out,
                 "Kalender " + url + ": 0 neu, 0 geändert, 0 gelöscht, 3 unverändert.\n");
    }

    // The server root: discovery takes the first address book by name and names the others.
    void severalAddressBooksAreNamed() {
        Radicale server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        QVERIFY(server.makeAddressBook("/anna/x-zweites/") &&
                server.makeAddressBook("/anna/a-erstes/"));
        QCOMPARE(Program().run({"--sync-contacts", server.url("/").toString()}).out,
                 "Adressbuch " + server.url("/anna/a-erstes/").toString() +
                     ": 0 Geburtstage übernommen, 0 geändert, 0 entfernt, 0 verknüpft.\n"
                     "Weitere Adressbücher, nicht abgeglichen: " +
                     server.url("/anna/x-zweites/").toString() + "\n");
    }

    // The options page: URLs and user in the settings store, the password in the keyring and
    // in no file; natalix.ini stays byte for byte. The page never reads the password (the
    // keyring might ask to be unlocked): a typed one replaces it, an account given up takes it
    // away. What is no address is refused, and then nothing is stored.
    void pageRoundTrip_data() {
        QTest::addColumn<SyncAccount>("entered"); // the password as typed, "" for none
        QTest::addColumn<SyncAccount>("stored");  // as the next opening of the page shows it
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<QString>("refusal");
        const SyncAccount full{" https://dav.beispiel.de/anna/kontakte/ ",
                               "https://dav.beispiel.de/anna/kalender/", "Änne", "Pass wört\"1"};
        QTest::newRow("everything, blanks around a URL")
            << full << SyncAccount{full.addressBook.trimmed(), full.calendar, "Änne", ""}
            << full.password << "";
        QTest::newRow("calendar only, no password typed")
            << SyncAccount{"", "https://dav.beispiel.de/k/", "", ""}
            << SyncAccount{"", "https://dav.beispiel.de/k/", "", ""} << m_old.password << "";
        QTest::newRow("account given up") << SyncAccount{} << SyncAccount{} << ""
                                          << "";
        QTest::newRow("no http address, a password in the URL")
            << SyncAccount{"ftp://anna:geheim@127.0.0.1/", "https://anna:geheim@dav.beispiel.de/k/",
                           "a", "Neu-Passwort-7"}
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
        // A keyring asked although it should not be answers within this time here.
        QCOMPARE(saved.wait(keyringAsked ? 10000 : 300), keyringAsked);
        QCOMPARE(page->lblAbgleich->text(), refusal);

        SyncSettingsPage* again = addSyncPage(tabs, *w.controller);
        QCOMPARE(again->enteredAccount(), stored);
        QCOMPARE(again->lblAbgleich->text(), "");
        RunSetup s;
        s.home = w.harness.dir.path;
        s.program = "secret-tool";
        const RunResult entry = runNatalix(
            {"lookup", "server", keyringService(), "user", passwordKey(w.harness.dir)}, s);
        QCOMPARE(QString::fromUtf8(entry.out).trimmed(), keyring);
        QCOMPARE(readFileBytes(w.harness.dir.optionsPath()), ini);
        s.program = "grep";
        for (const QString& password : {m_old.password, entered.password})
            if (!password.isEmpty())
                QCOMPARE(runNatalix({"-rla", password, w.harness.dir.path}, s).out, "");
    }

    // The daily sync with the stored password; failing, one message a day however many ticks
    // come, the day's reminders anyway, the list as it was; no password stored is no failure of
    // its own. --sync-contacts takes the stored account; a password in the environment wins.
    void dailySync_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("fromEnvironment"); // "": not set
        QTest::newRow("right password") << Radicale::password << "";
        QTest::newRow("wrong password, the environment's right") << "falsch"
                                                                 << "geheim";
        QTest::newRow("no password stored") << ""
                                            << "";
    }
    void dailySync() {
        NEEDS_KEYRING();
        QFETCH(QString, password);
        QFETCH(QString, fromEnvironment);
        const bool fails = password != Radicale::password;
        const QString path = book("/anna/taeglich/", "n|Neu Hinzu|1990-02-02");
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        QVERIFY(w.store(account(path, password)));
        w.harness.finishSplash();
        for (int day = 5; day <= 7; ++day) {
            if (fails)
                w.harness.services.answerMessage(answer::ok);
            for (int minute = 0; minute < 4; ++minute)
                w.tick(2026, 3, day, minute);
        }
        QVERIFY2(w.harness.services.allAnswered(), qPrintable(w.harness.services.unexpected));
        QCOMPARE(w.harness.services.messages.size(), fails ? 3 : 0);
        for (const MessageRequest& m : w.harness.services.messages)
            QCOMPARE(std::tuple(m.text, m.title),
                     std::tuple("Der tägliche Abgleich mit Adressbuch und Kalender ist "
                                "gescheitert.\n\n" +
                                    refused + "(Optionen, Seite \"Adressbuch und Kalender\")." +
                                    unchanged,
                                QString("Adressbuch und Kalender")));
        QCOMPARE(w.starts, 3);
        QCOMPARE(w.scans, (QStringList{"Anna Beispiel wird am 7.3.2026 46 Jahre alt ...",
                                       "Anna Beispiel wird morgen 46 Jahre alt ...",
                                       "Anna Beispiel wird heute 46 Jahre alt ..."}));
        QCOMPARE(w.list(), QStringList{"1 Anna Beispiel 1980-3-7 m2026"} +
                               (fails ? QStringList() : QStringList{"2 Neu Hinzu 1990-2-2"}));
        RunSetup s;
        s.home = w.harness.dir.path;
        s.env = {{"NATALIX_DAV_USER", ""},
                 {"NATALIX_DAV_PASSWORD", fromEnvironment},
                 {"NATALIX_DATADIR", ""}};
        const RunResult r = runNatalix(
            {"--datadir", w.harness.dir.path, "--sync-contacts", m_server.url(path).toString()}, s);
        const int code = password.isEmpty() ? 1 : 0;
        QVERIFY2(r.finished && r.code == code, r.err.constData());
        if (code != 0)
            QVERIFY2(QString::fromUtf8(r.err).contains(
                         refused +
                         "(Optionen, Seite \"Adressbuch und Kalender\", oder "
                         "NATALIX_DAV_USER, NATALIX_DAV_PASSWORD)." +
                         unchanged),
                     r.err.constData());
    }

    // A server that does not answer a sync begun by hand: the event loop runs on, the day's
    // first tick starts no second sync and its scan waits only up to the limit; the sync ends at
    // its deadline, on the page. Only orders are checked (timers fire as due), no durations.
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
        int beats = 0, beatsAtScan = -1;
        bool runningAtScan = false;
        QTimer heart;
        QObject::connect(&heart, &QTimer::timeout, [&] { ++beats; });
        heart.start(10);
        QObject::connect(&w.harness.window().reminders(), &ReminderCore::scanned, w.controller,
                         [&] {
                             beatsAtScan = beats;
                             runningAtScan = w.controller->isRunning();
                         });

        QVERIFY(w.controller->syncNow(a));
        w.harness.window().timer1Tick();
        QCOMPARE(beatsAtScan, -1); // held for the sync
        QVERIFY(!w.controller->syncNow(a));
        QVERIFY(waitFor([&] { return !w.controller->isRunning(); }, 20000));
        QVERIFY(runningAtScan);
        QVERIFY2(
            beatsAtScan > 0 && beats > beatsAtScan,
            qPrintable(QString("%1 beats at the scan, %2 in all").arg(beatsAtScan).arg(beats)));
        QCOMPARE(w.scans, QStringList{"Anna Beispiel wird heute 46 Jahre alt ..."});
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
        const QString path = book("/anna/warten/", "w|Wera Warte|1991-04-04");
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
        QVERIFY(!waitFor([&] { return !w.controller->isRunning(); }, 800)); // held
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
        const QString path = book("/anna/tippen/", "t|Till Tinte|1985-08-08");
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

    // Nothing set up: the day's tick only scans and nothing of the sync is loaded, so nothing
    // asks the keyring; "Jetzt abgleichen" says why nothing ran. The options dialog carries
    // the page; a refused account keeps the dialog open on it.
    void notSetUp() {
        SyncWindow w({makeRecord(1, "Anna Beispiel", 1980, 3, 7)});
        QCOMPARE(syncHostOf(w.harness.window()), w.controller);
        w.harness.finishSplash();
        w.tick(2026, 3, 7);
        QCOMPARE(w.starts, 0);
        QCOMPARE(w.scans.size(), 1);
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
        QVERIFY(!w.controller->partLoaded());
        QCOMPARE(w.now({}).message, "Weder ein Adressbuch noch ein Kalender ist eingetragen.");
    }
};

QTEST_MAIN(TestSync)
#include "test_sync.moc"
