# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
"""What the MQTT process tests share: a Mosquitto broker of their own on a
loopback port, the workstation as a process, a retained-message probe."""
import getpass
import json
import os
import shutil
import socket
import subprocess
import threading
import time

import paho.mqtt.client as mqtt

ROOT = "plant/ws1"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def verdict(work):
    """The exit status: 0 and the work folder removed, or 1 and kept."""
    if failures:
        print(f"{len(failures)} failures; work folder kept: {work}")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, seconds, step=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


class Broker:
    """Mosquitto on a loopback port with its own configuration file (no
    system service). listener holds the lines for the listener: TLS files,
    password file, persistence."""

    def __init__(self, work, port, listener="allow_anonymous true\n"):
        self.port = port
        self.conf = os.path.join(work, f"mosquitto-{port}.conf")
        with open(self.conf, "w") as f:
            f.write(f"per_listener_settings false\nlistener {port} 127.0.0.1\n{listener}"
                    "max_queued_messages 0\nmax_inflight_messages 20\n"
                    # Started as root it would drop to a user that cannot
                    # write the session store into the test's folder.
                    f"user {getpass.getuser()}\n")
        self.log_path = os.path.join(work, f"mosquitto-{port}.log")
        self.log = open(self.log_path, "a")
        self.proc = None

    def start(self):
        exe = shutil.which("mosquitto") or "/usr/sbin/mosquitto"
        self.proc = subprocess.Popen([exe, "-v", "-c", self.conf], stdout=self.log,
                                     stderr=self.log)

        def listening():
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    return True
            except OSError:
                return False
        assert wait_for(listening, 10), "broker did not start"

    def stop(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait(10)
            self.proc = None

    def connections(self, text):
        """Lines of the broker's log holding text so far."""
        with open(self.log_path, errors="replace") as f:
            return sum(1 for line in f if text in line)

    def sessions_of(self, client_id):
        """How many times client_id has been let in so far."""
        return self.connections(f" as {client_id} (")


def retained(port, leaf, tls=None, login=None):
    """The retained message of ROOT/leaf: {"retain", "payload"}, or {}."""
    got = {}
    done = threading.Event()
    client = mqtt.Client()
    if tls:
        client.tls_set(ca_certs=tls)
    if login:
        client.username_pw_set(*login)

    def on_message(c, u, msg):
        got["retain"] = msg.retain
        got["payload"] = json.loads(msg.payload.decode("utf-8"))
        done.set()
    client.on_message = on_message
    client.on_connect = lambda c, u, f, rc: c.subscribe(f"{ROOT}/{leaf}", qos=1)
    client.connect("localhost" if tls else "127.0.0.1", port)
    client.loop_start()
    done.wait(5)
    client.loop_stop()
    client.disconnect()
    return got


class Workstation:
    """The workstation in work, its settings file work/tarvok.ini."""

    def __init__(self, build, work, plc):
        self.build = build
        self.work = work
        self.env = dict(os.environ, TARVOK_INI=os.path.join(work, "tarvok.ini"),
                        TARVOK_COM1=plc, TARVOK_SPLASH_MS="0", QT_QPA_PLATFORM="offscreen")
        self.err_path = os.path.join(work, "tarvok.err")
        self.err = open(self.err_path, "a")
        self.proc = None

    def start(self):
        self.proc = subprocess.Popen([os.path.join(self.build, "tarvok")], cwd=self.work,
                                     env=self.env, stderr=self.err, stdout=self.err)

    def kill(self):
        self.proc.kill()
        self.proc.wait()

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def terminate(self):
        self.proc.terminate()
        return self.proc.wait(30)
