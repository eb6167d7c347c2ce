#!/usr/bin/python3
"""The window as a screen reader finds it: the real program on an X display of its own (Xvfb),
its accessible tree read through the AT-SPI bus that at-spi2-core starts on this session bus,
in English and in Traditional Chinese, and the icon it shows. The wait dialog must be a dialog
described by what it waits for, with its count and its button named. Each box the window opens
(the error box of each button, the box after "Stop waiting", and the warnings box of a row that a non-strict
MariaDB stored cut) must be an alert that is announced as it opens, whose description and text
are its message.

    tests/support/with-xvfb dbus-run-session --config-file=BUILD/build-tree-bus.conf -- \
        accessibletree.py TESTTOOL-EXECUTABLE

The bus must start the build's server (the box of "ClientDataSet  ADD"), and MariaDB's
variables of scripts/with-test-services must be set (the warnings box).
"""

import contextlib
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

TESTTOOL = sys.argv.pop(1) if len(sys.argv) > 1 else ''

# What each language must say for the controls: (accessible name, description or None).
# The names of the buttons and radio buttons are their own captions in both languages.
NAMES = {
    'en': {
        'Edit1': ('Part number', 'PNUMBER of the TEST_P row that both buttons insert'),
        'Edit2': ('Part name', 'PNAME of the TEST_P row that both buttons insert'),
        'Memo1': ('Log of ADO ADD', 'The statement of the last click of ADO ADD'),
        'Memo2': ('Log of ClientDataSet  ADD', 'The statement of the last click of ClientDataSet  ADD'),
        'Memo3': ('Note on ADO ADD', None),
        'Memo4': ('TEST_P creation script', 'In the SQL Server dialect'),
        'Memo5': ('Note on ClientDataSet  ADD', None),
        'Memo6': ('Free statement', 'What ClientDataSet  ADD sends when 新增 Require Table is chosen'),
        'Memo7': ('REQUIRE creation script', 'In the SQL Server dialect'),
    },
    'zh_TW': {
        'Edit1': ('料號', '兩個按鈕都會插入的 TEST_P 資料列之 PNUMBER'),
        'Edit2': ('品名', '兩個按鈕都會插入的 TEST_P 資料列之 PNAME'),
        'Memo1': ('ADO ADD 的紀錄', '上一次按下 ADO ADD 的陳述式'),
        'Memo2': ('ClientDataSet  ADD 的紀錄', '上一次按下 ClientDataSet  ADD 的陳述式'),
        'Memo3': ('ADO ADD 的附註', None),
        'Memo4': ('TEST_P 建立指令碼', 'SQL Server 的語法'),
        'Memo5': ('ClientDataSet  ADD 的附註', None),
        'Memo6': ('自由陳述式', '選擇「新增 Require Table」時 ClientDataSet  ADD 所送出的內容'),
        'Memo7': ('REQUIRE 建立指令碼', 'SQL Server 的語法'),
    },
}
# What the box says after "Stop waiting" while the connection opens.
STOPPED = {
    'en': 'Stopped waiting for the connection to the database to open; the attempt was given up.',
    'zh_TW': '已停止等候資料庫連線開啟；這次連線嘗試已放棄.',  # the full stop the box adds
}
STOP_WAITING = {'en': 'Stop waiting', 'zh_TW': '停止等候'}
# The wait dialog while the connection opens: its description, and its label with the count.
WAITING = {
    'en': ('Waiting for the database', r'Waiting for the database: \d+ s'),
    'zh_TW': ('正在等候資料庫', r'正在等候資料庫：\d+ 秒'),
}
# What the warnings box says above the database's words.
WARNINGS_HEADING = {'en': 'The row was stored, and the database said:', 'zh_TW': '資料列已存入，資料庫的訊息如下：'}
LANGUAGES = {'en': 'C.UTF-8', 'zh_TW': 'zh_TW.UTF-8'}
# The window's own texts: the same in every language.
LABELS = {'Memo4': 'Create TEST_P TABLE', 'Memo7': 'Create REQUIRE TABLE', 'Memo6': '測試SQL語法'}
# The stored contents that tell the text boxes apart (the logs are told apart by position).
CONTENT = {
    'Edit1': 'P0001', 'Edit2': '鋼管  1"', 'Memo3': '請自行修改ado連線資料庫內容',
    'Memo4': '\nCREATE TABLE [TEST_P] (', 'Memo5': '請自行設定DCOM 連線AP',
    'Memo6': ' insert into REQUIRE', 'Memo7': 'CREATE TABLE [REQUIRE] (',
}
# Where the two logs, empty at the start, stand in the window.
LOG_POSITIONS = {'Memo1': (8, 272), 'Memo2': (8, 152)}


def wait_for(find, what, seconds=30):
    """Polls find() until it gives something, for at most seconds; fails naming what."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        time.sleep(0.1)
    raise AssertionError('no %s after %d s' % (what, seconds))


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


class SilentDatabase:
    """A loopback port that takes connections and never answers: a statement's wait never ends."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(('127.0.0.1', 0))
        self.socket.listen(8)
        self.port = self.socket.getsockname()[1]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.socket.close()


class NonStrictMariaDb:
    """A database of its own on the suite's MariaDB server (scripts/with-test-services), with the
    test tables, reached in a non-strict mode: a part name too long is stored cut, with a warning."""

    SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'schema', 'mariadb.sql')

    def __init__(self):
        if not os.environ.get('TESTTOOL_MARIADB_PORT'):
            raise AssertionError('no MariaDB server: TESTTOOL_MARIADB_PORT is not set; run the test under '
                                 'scripts/with-test-services (scripts/run-tests does)')
        # The suite's login may create databases whose names start with tt.
        self.database = 'tta11y%d' % os.getpid()
        self.connection_string = (
            "Driver={MariaDB Unicode};Server=%s;Port=%s;Database=%s;Uid=%s;Pwd=%s;InitStmt=SET SESSION sql_mode=''"
            % (os.environ['TESTTOOL_MARIADB_HOST'], os.environ['TESTTOOL_MARIADB_PORT'], self.database,
               os.environ['TESTTOOL_MARIADB_USER'], os.environ['TESTTOOL_MARIADB_PASSWORD']))

    def __enter__(self):
        self.sql('create database %s character set utf8mb4' % self.database, database='')
        try:
            with open(self.SCHEMA) as schema:
                self.sql(schema.read())
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        self.sql('drop database if exists %s' % self.database, database='')

    def sql(self, statements, database=None):
        """The rows the statements give, as lists of columns; the password in the environment."""
        result = subprocess.run(
            ['mariadb', '--no-defaults', '--batch', '--skip-column-names',
             '--host=' + os.environ['TESTTOOL_MARIADB_HOST'], '--port=' + os.environ['TESTTOOL_MARIADB_PORT'],
             '--user=' + os.environ['TESTTOOL_MARIADB_USER'], '--database=' + (self.database if database is None else database)],
            input=statements, capture_output=True, text=True, timeout=60,
            env=dict(os.environ, MYSQL_PWD=os.environ['TESTTOOL_MARIADB_PASSWORD']))
        if result.returncode != 0:
            raise AssertionError('mariadb: ' + result.stderr)
        return [line.split('\t') for line in result.stdout.splitlines()]

    def warnings_of(self, part_number, part_name):
        """What the server itself says to the same insert, in the same mode, on a connection of
        ours: the warnings box must show it as the database put it."""
        rows = self.sql("set session sql_mode=''; insert into test_P (PNUMBER, PNAME) values ('%s', '%s'); "
                        "show warnings" % (part_number, part_name))
        return ['%s (Code %s): %s' % (level, code, message) for level, code, message in rows]


class AlertWatch:
    """The windows that AT-SPI announces as activated, as a screen reader hears of them."""

    def __init__(self):
        self.activated = []
        pyatspi.Registry.registerEventListener(self.heard, 'window:activate')

    def heard(self, event):
        try:
            self.activated.append((event.source.getRole(), event.source.name))
        except Exception:  # the source may be gone by now
            pass

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.heard, 'window:activate')


class Session:
    """The real window in one language, on a display of its own, with the direct channel's
    connection string (None: none configured), found on the accessibility bus."""

    def __init__(self, language, connection_string):
        self.language = language
        self.connection_string = connection_string

    def __enter__(self):
        self.cleanups = contextlib.ExitStack()
        try:
            self.start()
        except BaseException:
            self.cleanups.close()
            raise
        return self

    def __exit__(self, *exc):
        self.cleanups.close()

    def start(self):
        self.display = os.environ['DISPLAY']
        self.watch = AlertWatch()
        self.cleanups.callback(self.watch.close)
        home = self.cleanups.enter_context(tempfile.TemporaryDirectory())
        config = os.path.join(home, 'config', 'testtool')
        os.makedirs(config)
        if self.connection_string:
            # Readable by us alone: a file that holds a password is refused otherwise.
            with open(os.open(os.path.join(config, 'testtool.conf'), os.O_WRONLY | os.O_CREAT, 0o600), 'w') as conf:
                conf.write('[direct]\nConnectionString="%s"\n' % self.connection_string)
        environment = {k: v for k, v in os.environ.items()
                       if k not in ('QT_QPA_PLATFORM', 'LANGUAGE', 'LC_ALL', 'LC_MESSAGES',
                                    'TESTTOOL_SETUP_REFUSAL')}
        environment.update(DISPLAY=self.display, LANG=LANGUAGES[self.language],
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
                           XDG_CONFIG_HOME=os.path.dirname(config),
                           XDG_CONFIG_DIRS=os.path.join(home, 'no-system-config'),
                           XDG_DATA_HOME=os.path.join(home, 'data'))
        window = subprocess.Popen([TESTTOOL], env=environment, stdout=subprocess.DEVNULL)

        def stop():
            window.kill()
            window.wait(10)
        self.cleanups.callback(stop)

        def application():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == window.pid and app.childCount > 0:
                    return app
            return None
        self.app = wait_for(application, 'testtool on the accessibility bus')
        self.window = wait_for(self.named_window, 'named window')

    def named_window(self):
        for i in range(self.app.childCount):
            child = self.app.getChildAtIndex(i)
            if child is not None and child.name:
                return child
        return None

    def controls(self):
        """The window's text boxes by field name, and its buttons by caption."""
        texts, buttons = {}, {}
        origin = self.window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for node in descendants(self.window):
            role = node.getRole()
            if role == pyatspi.ROLE_PUSH_BUTTON:
                buttons[node.name] = node
            elif role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT):
                content = text_of(node)
                extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                position = (extents.x - origin.x, extents.y - origin.y)
                for field, start in CONTENT.items():
                    if content.startswith(start):
                        texts[field] = node
                for field, (x, y) in LOG_POSITIONS.items():
                    if not content and position == (x, y):
                        texts[field] = node
        return texts, buttons

    def button(self, name):
        def find():
            for node in descendants(self.app):
                if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == name:
                    return node
            return None
        return wait_for(find, 'button %r' % name)

    def dialog(self):
        def find():
            for node in descendants(self.app):
                if node.getRole() == pyatspi.ROLE_DIALOG:
                    return node
            return None
        return wait_for(find, 'dialog')

    def alert(self):
        def find():
            for node in descendants(self.app):
                if node.getRole() == pyatspi.ROLE_ALERT:
                    return node
            return None
        return wait_for(find, 'alert')


class WindowTree(unittest.TestCase):
    def check_alert(self, session, message, explained=False):
        """The box that opened: an alert named by the title, its message its description and
        its text view's name, announced as it opened; closed with its one button. Explained:
        the tool's explanation follows the message after a blank line, as its own tests have it."""
        box = session.alert()
        self.assertEqual(box.name, 'Testtool')
        if explained:
            self.assertEqual(box.description.split('\n\n')[0], message)
            self.assertNotEqual(box.description, message)
        else:
            self.assertEqual(box.description, message)
        views = [n for n in descendants(box) if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)]
        self.assertEqual(len(views), 1)
        self.assertEqual(views[0].name, box.description)
        self.assertEqual(text_of(views[0]), box.description)
        wait_for(lambda: (pyatspi.ROLE_ALERT, 'Testtool') in session.watch.activated, 'announced alert')
        ok = [n for n in descendants(box) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        self.assertEqual(len(ok), 1, [n.name for n in ok])
        press(ok[0])
        wait_for(lambda: all(n.getRole() != pyatspi.ROLE_ALERT for n in descendants(session.app)), 'box closed')

    def check_wait_dialog(self, session):
        """The dialog over the window while the connection opens: named by the title, described by
        what it waits for, its label that counts and its one button named."""
        dialog = session.dialog()
        description, label = WAITING[session.language]
        self.assertEqual(dialog.name, 'Testtool')
        self.assertEqual(dialog.description, description)
        labels = [n.name for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_LABEL]
        self.assertEqual(len(labels), 1, labels)
        self.assertRegex(labels[0], '^%s$' % label)
        buttons = [n.name for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        self.assertEqual(buttons, [STOP_WAITING[session.language]])

    def test_names_roles_and_labels(self):
        for language in LANGUAGES:
            with self.subTest(language=language), Session(language, None) as session:
                self.assertEqual(session.window.name, 'Testtool')
                self.assertEqual(session.window.getRole(), pyatspi.ROLE_FRAME)
                # The icon the task bar and the window switcher show, on the window of the
                # program's X class (Qt's leader window is named by the title too).
                tree = subprocess.run(['xwininfo', '-display', session.display, '-root', '-tree'],
                                      capture_output=True, text=True, timeout=30, check=True).stdout
                ids = [line.split()[0] for line in tree.splitlines() if '"Testtool": ("testtool" ' in line]
                self.assertEqual(len(ids), 1, tree)
                icon = subprocess.run(['xprop', '-display', session.display, '-id', ids[0], '_NET_WM_ICON'],
                                      capture_output=True, text=True, timeout=30)
                self.assertTrue(icon.stdout.startswith('_NET_WM_ICON(CARDINAL) = '), icon.stdout + icon.stderr)
                texts, buttons = session.controls()
                self.assertEqual(sorted(texts), sorted(NAMES[language]))
                for field, (name, description) in NAMES[language].items():
                    self.assertEqual(texts[field].name, name, field)
                    if description:
                        self.assertEqual(texts[field].description, description, field)
                for field, label in LABELS.items():
                    relations = {r.getRelationType(): r for r in texts[field].getRelationSet()}
                    self.assertIn(pyatspi.RELATION_LABELLED_BY, relations, field)
                    target = relations[pyatspi.RELATION_LABELLED_BY].getTarget(0)
                    self.assertEqual(target.getRole(), pyatspi.ROLE_LABEL)
                    self.assertEqual(target.name, label)
                self.assertIn('ClientDataSet  ADD', buttons)
                self.assertIn('ADO ADD', buttons)
                radios = sorted(n.name for n in descendants(session.window)
                                if n.getRole() == pyatspi.ROLE_RADIO_BUTTON)
                self.assertEqual(radios, ['新增 Require Table', '新增 test Table'])

    def test_boxes_are_announced_alerts(self):
        with SilentDatabase() as database:
            silent = ('Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%d;Database=none;Uid=none;'
                      % database.port)
            for language in LANGUAGES:
                with self.subTest(language=language, box='error'), Session(language, None) as session:
                    press(session.button('ADO ADD'))
                    self.check_alert(session, 'Missing Connection or ConnectionString.')
                with self.subTest(language=language, box='server error'), Session(language, None) as session:
                    # A free statement the server's database refuses, in its own words.
                    texts, _ = session.controls()
                    texts['Memo6'].queryEditableText().setTextContents('insert into a11y_missing values (1)')
                    radio = [n for n in descendants(session.window) if n.getRole() == pyatspi.ROLE_RADIO_BUTTON
                             and n.name == '新增 Require Table']
                    press(radio[0])
                    press(session.button('ClientDataSet  ADD'))
                    self.check_alert(session, '[SQLite]no such table: a11y_missing (1)', explained=True)
                with self.subTest(language=language, box='stopped'), Session(language, silent) as session:
                    press(session.button('ADO ADD'))
                    self.check_wait_dialog(session)
                    press(session.button(STOP_WAITING[language]))
                    self.check_alert(session, STOPPED[language])

    def test_warnings_box_is_an_announced_alert(self):
        # One character more than PNAME holds.
        name = 'n' * 51
        with NonStrictMariaDb() as database:
            for language in LANGUAGES:
                with self.subTest(language=language), Session(language, database.connection_string) as session:
                    warnings = database.warnings_of('JUDGE-' + language, name)
                    self.assertTrue(warnings, 'the server itself said nothing')
                    texts, _ = session.controls()
                    texts['Edit1'].queryEditableText().setTextContents('W-' + language)
                    texts['Edit2'].queryEditableText().setTextContents(name)
                    press(session.button('ADO ADD'))
                    self.check_alert(session, '\n'.join([WARNINGS_HEADING[language]] + warnings))
                    self.assertEqual(database.sql("select PNAME from test_P where PNUMBER = 'W-%s'" % language),
                                     [[name[:50]]])


def press(button):
    button.queryAction().doAction(0)


if __name__ == '__main__':
    # pyatspi calls libatspi's older names; their warnings would bury a failure.
    unittest.main(warnings='ignore')
