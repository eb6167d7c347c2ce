#!/usr/bin/python3
"""An application server written from docs/appserver-interface.md alone.

Without options beyond its settings and names it keeps the contract; each other option
breaks it in one way a third-party server might, so the suite sees what the window does.
"""
import argparse
import configparser
import json
import os
import re
import sys

import dbus
import dbus.lowlevel
import dbus.service
import pyodbc
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

OBJECT_PATH = '/org/testtool/AppServer'
INTERFACE = 'org.testtool.IAppServer'
PROVIDER = 'DataSetProvider1'
ERROR = 'org.testtool.AppServer.Error.'
# Values for --reply, by complete type.
SAMPLES = {'s': 'done', 'i': 1, 'av': [dbus.Int32(1)]}
SERVER_VERSION = 'second server 1'



def parse_options():
    parser = argparse.ArgumentParser()
    parser.add_argument('--config', required=True, help='INI file with [General] ConnectionString')
    parser.add_argument('--class-name', help='bus name of the class identifier; left out: not claimed')
    parser.add_argument('--prog-name', required=True, help='bus name of the program identifier')
    parser.add_argument('--names-first', action='store_true',
                        help='claim the names first, export the object only after a call was turned away')
    parser.add_argument('--error', metavar='NAME', help='answer every call with this error, not running it')
    parser.add_argument('--error-body', choices=['none', 'integer', 'empty'], default='none')
    parser.add_argument('--reply', metavar='SIGNATURE', help='reply with sample values of this signature')
    parser.add_argument('--answer-after', type=float, default=0, metavar='SECONDS')
    parser.add_argument('--first-answer-after', type=float, default=0, metavar='SECONDS',
                        help='hold back the reply to the first call only, answering the others at once')
    parser.add_argument('--call-log', metavar='FILE', help='append one JSON line per call')
    parser.add_argument('--execute-only', action='store_true', help='offer Execute alone, as an older server')
    return parser.parse_args()


def read_connection_string(path):
    settings = configparser.ConfigParser(interpolation=None)
    if not settings.read(path, encoding='utf-8'):
        raise RuntimeError(f'cannot read {path}')
    value = settings.get('General', 'ConnectionString', fallback='').strip()
    if len(value) >= 2 and value[0] == value[-1] == '"':
        value = re.sub(r'\\(.)', r'\1', value[1:-1])
    if not value:
        raise RuntimeError(f'{path} names no ConnectionString')
    return value


def without_secrets(message, connection_string):
    secret = re.compile(r'(?:^|;)\s*(?:pwd|password)\s*=\s*(\{(?:[^}]|\}\})*\}|[^;]*)', re.IGNORECASE)
    for match in secret.finditer(connection_string):
        value = match.group(1)
        if value.startswith('{'):
            value = value[1:-1].replace('}}', '}')
        if value:
            message = message.replace(value, '***')
    return message


# The databases that read a backslash in a string literal as an escape, unless told not to,
# and whose driver passes none of their warnings on.
BACKSLASH_ESCAPING = ('mariadb', 'mysql')
# What a driver says about its own settings is no word of the database's.
DRIVER_OWN_STATES = ('01S02',)


class Database:
    """One connection, opened by the first statement and again after a lost one."""

    def __init__(self, connection_string):
        self.connection_string = connection_string
        self.connection = None
        self.reads_server_warnings = False

    def connect(self):
        self.connection = pyodbc.connect(self.connection_string, autocommit=True)
        # The narrow calls with UTF-8: the SQLite driver's wide ones lose characters
        # outside the Basic Multilingual Plane.
        self.connection.setencoding(encoding='utf-8')
        dbms = self.connection.getinfo(pyodbc.SQL_DBMS_NAME).lower()
        self.reads_server_warnings = dbms in BACKSLASH_ESCAPING
        if self.reads_server_warnings:
            self.connection.execute("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                                    "'NO_BACKSLASH_ESCAPES')")

    def execute(self, statement):
        """(None, warnings) when the statement ran; otherwise (the driver's message, [])."""
        try:
            if self.connection is None:
                self.connect()
            cursor = self.connection.execute(statement)
            warnings = [text for state, text in cursor.messages if state[1:6] not in DRIVER_OWN_STATES]
            if self.reads_server_warnings:
                warnings += [f'{level} (Code {code}): {text}' for level, code, text in
                             self.connection.execute('SHOW WARNINGS').fetchall()]
            return None, [without_secrets(str(text), self.connection_string) for text in warnings]
        except pyodbc.Error as error:
            state = error.args[0] if error.args else ''
            if str(state).startswith('08'):
                self.connection = None
            text = error.args[-1] if error.args else str(error)
            return without_secrets(str(text), self.connection_string), []

    def query(self, statement):
        """(None, rows) when the query ran, each column (null, text); otherwise (the driver's message, [])."""
        try:
            if self.connection is None:
                self.connect()
            rows = self.connection.execute(statement).fetchall()
            return None, [[(value is None, '' if value is None else str(value)) for value in row] for row in rows]
        except pyodbc.Error as error:
            state = error.args[0] if error.args else ''
            if str(state).startswith('08'):
                self.connection = None
            text = error.args[-1] if error.args else str(error)
            return without_secrets(str(text), self.connection_string), []

    def describe(self):
        """What this connection is, as the driver tells it: (None, names and values), or (the message, {})."""
        try:
            if self.connection is None:
                self.connect()
            told = {'driver_manager_version': pyodbc.SQL_DM_VER, 'driver_file': pyodbc.SQL_DRIVER_NAME,
                    'driver_version': pyodbc.SQL_DRIVER_VER, 'database_product': pyodbc.SQL_DBMS_NAME,
                    'database_version': pyodbc.SQL_DBMS_VER, 'database': pyodbc.SQL_DATABASE_NAME,
                    'user': pyodbc.SQL_USER_NAME}
            description = {}
            for name, info in told.items():
                value = self.connection.getinfo(info)
                if value:
                    description[name] = str(value)
            return None, description
        except pyodbc.Error as error:
            text = error.args[-1] if error.args else str(error)
            return without_secrets(str(text), self.connection_string), {}


class ExecuteOnly(dbus.service.Object):
    """The contract before Query and Describe: a client is told that they do not exist."""

    def __init__(self, options, database):
        super().__init__()
        self.options = options
        self.database = database
        self.in_flight = 0
        self.calls = 0
        self.names = []

    # Replies are sent by hand (the callbacks stay unused), so that they can break the contract.
    @dbus.service.method(INTERFACE, in_signature='ssavav', out_signature='avav', message_keyword='call',
                         connection_keyword='bus', async_callbacks=('_answer', '_fail'))
    def Execute(self, provider, command_text, params, owner_data, call, bus, _answer, _fail):
        self.log_call(params, owner_data)
        self.in_flight += 1
        reply = self.answer(call, provider, command_text, params, owner_data)

        def send():
            self.in_flight -= 1
            bus.send_message(reply)
            return False

        self.calls += 1
        delay = self.options.answer_after
        if self.calls == 1 and self.options.first_answer_after > 0:
            delay = self.options.first_answer_after
        if delay > 0:
            GLib.timeout_add(int(delay * 1000), send)
        else:
            send()

    def refusal(self, call, provider, command_text):
        """The error that refuses a call before it reaches the database, or None."""
        if self.options.error:
            return self.error_without_message(call)
        if provider != PROVIDER:
            return dbus.lowlevel.ErrorMessage(call, ERROR + 'UnknownProvider',
                                              f'This server exports no provider named "{provider}"')
        if not command_text.strip():
            return dbus.lowlevel.ErrorMessage(call, ERROR + 'EmptyCommandText', 'The command text is empty')
        return None

    def answer(self, call, provider, command_text, params, owner_data):
        refusal = self.refusal(call, provider, command_text)
        if refusal is not None:
            return refusal
        message, warnings = self.database.execute(command_text)
        if message is not None:
            return dbus.lowlevel.ErrorMessage(call, ERROR + 'DatabaseError', message)
        reply = dbus.lowlevel.MethodReturnMessage(call)
        if self.options.reply is None:
            reply.append(params, owner_data, dbus.Array(warnings, signature='s'), signature='avavas')
        elif self.options.reply:
            signature = dbus.Signature(self.options.reply)
            reply.append(*[SAMPLES[str(t)] for t in signature], signature=signature)
        return reply

    def error_without_message(self, call):
        body = self.options.error_body
        reply = dbus.lowlevel.ErrorMessage(call, self.options.error, '' if body == 'empty' else None)
        if body == 'integer':
            reply.append(42, signature='i')
        return reply

    def log_call(self, params, owner_data):
        if self.options.call_log:
            with open(self.options.call_log, 'a', encoding='utf-8') as log:
                entry = {'in_flight': self.in_flight, 'params': len(params), 'owner_data': len(owner_data)}
                log.write(json.dumps(entry) + '\n')


class AppServer(ExecuteOnly):
    """The whole contract."""

    @dbus.service.method(INTERFACE, in_signature='ss', out_signature='aa(bs)', message_keyword='call',
                         connection_keyword='bus', async_callbacks=('_answer', '_fail'))
    def Query(self, provider, command_text, call, bus, _answer, _fail):
        refusal = self.refusal(call, provider, command_text)
        if refusal is None:
            message, rows = self.database.query(command_text)
            if message is not None:
                refusal = dbus.lowlevel.ErrorMessage(call, ERROR + 'DatabaseError', message)
        if refusal is not None:
            bus.send_message(refusal)
            return
        reply = dbus.lowlevel.MethodReturnMessage(call)
        reply.append(dbus.Array([dbus.Array([dbus.Struct(column, signature='bs') for column in row],
                                            signature='(bs)') for row in rows], signature='a(bs)'),
                     signature='aa(bs)')
        bus.send_message(reply)

    @dbus.service.method(INTERFACE, in_signature='s', out_signature='a{ss}', message_keyword='call',
                         connection_keyword='bus', async_callbacks=('_answer', '_fail'))
    def Describe(self, provider, call, bus, _answer, _fail):
        refusal = self.refusal(call, provider, 'describe')
        if refusal is None:
            message, description = self.database.describe()
            if message is not None:
                refusal = dbus.lowlevel.ErrorMessage(call, ERROR + 'DatabaseError', message)
        if refusal is not None:
            bus.send_message(refusal)
            return
        description['server_pid'] = str(os.getpid())
        description['server_version'] = SERVER_VERSION
        reply = dbus.lowlevel.MethodReturnMessage(call)
        reply.append(dbus.Dictionary(description, signature='ss'), signature='a{ss}')
        bus.send_message(reply)


def claim(bus, names):
    return [dbus.service.BusName(name, bus, do_not_queue=True) for name in names]


def main():
    options = parse_options()
    DBusGMainLoop(set_as_default=True)
    try:
        database = Database(read_connection_string(options.config))
        bus = dbus.SessionBus()
        server = (ExecuteOnly if options.execute_only else AppServer)(options, database)
        names = [n for n in (options.class_name, options.prog_name) if n]
        # A BusName releases its name when collected: the server holds them.
        if options.names_first:
            server.names = claim(bus, names)
            bus.add_message_filter(export_after_first_call(server, bus))
        else:
            server.add_to_connection(bus, OBJECT_PATH)
            server.names = claim(bus, names)
    except (RuntimeError, configparser.Error, dbus.DBusException) as error:
        print(f'secondserver: {error}', file=sys.stderr)
        return 1
    GLib.MainLoop().run()
    return 0


def export_after_first_call(server, bus):
    """A filter under which the first call to the object finds none, which is exported just after."""
    exported = False

    def turn_away(_connection, message):
        nonlocal exported
        if message.get_path() == OBJECT_PATH and not exported:
            exported = True
            # Ahead of the bus's own source, so that the next call (sent as soon as this
            # one's error arrives) finds the object.
            GLib.idle_add(lambda: server.add_to_connection(bus, OBJECT_PATH), priority=GLib.PRIORITY_HIGH)
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
    return turn_away


if __name__ == '__main__':
    sys.exit(main())
