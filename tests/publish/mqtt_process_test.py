# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
"""The workstation publishing to a real Mosquitto broker across outages and
kills, checked by an independent subscriber against the daily files.

Usage: mqtt_process_test.py BUILD_DIR outages|frozen|forgetful

The simulator is polled at DelayTime 0 all along. The runs are
independent (a folder, simulator, broker and subscriber each), so CTest runs
them side by side.

outages:
  1. the workstation starts while the broker is down; the broker comes later;
  2. a 10 s broker outage;
  3. the broker goes down, the workstation is SIGKILLed and started again,
     then the broker comes back;
  4. SIGKILL with the broker up: the will leaves "offline" retained;
  5. a last start and a clean exit (SIGTERM): "offline" retained, status 0.
frozen:
  1. a broker that holds the connection and never answers: the poll rate
     stays, and the connection is given up and made again once it answers;
  2. with the broker down, a daily file appears and goes before its records
     could be sent: they are journalled as lost.
forgetful (Archive=0, a broker without persistence):
  1. the archive is not published and has no cursor;
  2. the broker restarts having lost every retained message and session:
     status, link and alarms are retained again once the workstation is back.
After each, every stream must hold every record of its daily files, with the
same values and seq without gaps; duplicates are allowed and counted."""
import json
import shutil
import signal
import os
import subprocess
import sys
import tempfile
import threading
import time

import dbfread
import paho.mqtt.client as mqtt

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_harness import (ROOT, Broker, Workstation, check, free_port, retained,  # noqa: E402
                          verdict, wait_for)

BUILD = os.path.abspath(sys.argv[1])
STREAMS = {"events": "jur_", "doses": "doz_", "archive": "arh_"}


class Checker:
    """Subscribes to everything under the root with a persistent session."""

    def __init__(self, port):
        self.lock = threading.Lock()
        self.messages = {name: [] for name in STREAMS}
        self.subscribed = threading.Event()
        self.client = mqtt.Client(client_id="checker", clean_session=False)
        self.client.on_connect = self.on_connect
        self.client.on_message = self.on_message
        self.client.reconnect_delay_set(min_delay=1, max_delay=1)
        self.port = port

    def on_connect(self, client, userdata, flags, rc):
        client.subscribe(ROOT + "/#", qos=1)
        self.subscribed.set()

    def on_message(self, client, userdata, msg):
        leaf = msg.topic[len(ROOT) + 1:]
        if leaf in self.messages:
            with self.lock:
                self.messages[leaf].append(json.loads(msg.payload.decode("utf-8")))
                check(not msg.retain, f"{leaf} message arrived retained")

    def start(self):
        self.client.connect("127.0.0.1", self.port, keepalive=5)
        self.client.loop_start()
        assert self.subscribed.wait(10)

    def count(self, leaf):
        with self.lock:
            return len(self.messages[leaf])

    def recoveries(self):
        """Journal entries received that tell a recovery."""
        with self.lock:
            return len({m["seq"] for m in self.messages["events"]
                        if "передано с опозданием" in m["text"]})


def records(work, prefix):
    names = sorted((n for n in os.listdir(work) if n.startswith(prefix) and n.endswith(".dbf")),
                   key=lambda n: n[len(prefix):])
    out = []
    for name in names:
        out.extend(dbfread.DBF(os.path.join(work, name), encoding="cp866",
                               char_decode_errors="strict"))
    return out


def local_time(rec):
    h, m, s = (int(x) for x in rec["TIME"].split(":"))
    return f"{rec['DAT'].isoformat()}T{h:02d}:{m:02d}:{s:02d}"


def same(leaf, rec, msg):
    if msg["time"][:19] != local_time(rec):
        return False
    if leaf == "events":
        return msg["text"] == rec["REC_STR"] and msg["code"] == rec["CODZ"]
    if leaf == "doses":
        mode = {"Автомат": "auto", "Ручной": "manual"}[rec["REG_DOZ"]]
        return (msg["doser"] == int(rec["DOZATOR"]) and msg["setpoint"] == rec["ZAD"]
                and msg["task"] == rec["SKOR_ZAD"] and msg["material"] == rec["COD_MAT"]
                and msg["weight"] == rec["VES"] and msg["mode"] == mode)
    return (msg["setpoint"] == [rec[f"ZAD{k}"] for k in range(1, 7)]
            and msg["corrected"] == [rec[f"KOR{k}"] for k in range(1, 7)]
            and msg["weight"] == [rec[f"VES{k}"] for k in range(1, 7)])


CLIENT = "tarvok-test"


class Plant:
    """A work folder with the simulator, a persistent broker, the checker's
    session and the workstation's settings."""

    def __init__(self, name, archive=True, persistence=True):
        self.work = tempfile.mkdtemp(prefix=f"tarvok-mqtt-{name}-")
        self.port = free_port()
        self.streams = {leaf: prefix for leaf, prefix in STREAMS.items()
                        if archive or leaf != "archive"}
        with open(os.path.join(self.work, "tarvok.ini"), "w") as f:
            f.write(f"[Data]\nDelayTime=0\n\n[Mqtt]\nHost=127.0.0.1\nPort={self.port}\n"
                    f"Root={ROOT}\nClientId={CLIENT}\nArchive={int(archive)}\n")
        self.plc = os.path.join(self.work, "plc")
        self.sim_log = os.path.join(self.work, "sim.log")
        self.sim = subprocess.Popen([os.path.join(BUILD, "tarvok-sim"), "--link", self.plc,
                                     "--dose-every", "5", "--log", self.sim_log],
                                    stdout=subprocess.DEVNULL)
        assert wait_for(lambda: os.path.exists(self.plc), 10)
        listener = "allow_anonymous true\n"
        if persistence:
            listener += f"persistence true\npersistence_location {self.work}/\n"
        self.broker = Broker(self.work, self.port, listener)
        self.checker = Checker(self.port)
        self.ws = Workstation(BUILD, self.work, self.plc)
        # The checker's session is made while the broker is up once.
        self.broker.start()
        self.checker.start()

    def polls(self):
        with open(self.sim_log, errors="replace") as f:
            return sum(1 for line in f if "request read" in line)

    def poll_rate(self, seconds):
        before, started = self.polls(), time.monotonic()
        time.sleep(seconds)
        return (self.polls() - before) / (time.monotonic() - started)

    def let_in(self):
        """How many times the broker has let the workstation in."""
        return self.broker.sessions_of(CLIENT)

    def await_let_in(self, before, seconds=15):
        check(wait_for(lambda: self.let_in() > before, seconds, 0.2),
              f"the workstation did not connect within {seconds} s")

    def outage(self, seconds, back_within):
        """Stops the broker for seconds, then waits until the workstation is
        let in again."""
        self.broker.stop()
        time.sleep(seconds)
        before = self.let_in()
        self.broker.start()
        self.await_let_in(before, back_within)

    def await_recovery(self, number, seconds=15):
        """Waits for the journal's recovery entry number, which comes when
        the backlog of an outage has gone out."""
        check(wait_for(lambda: self.checker.recoveries() >= number, seconds, 0.2),
              f"recovery {number} not journalled within {seconds} s")

    def stop_simulator(self):
        """Stops the simulator and removes its link at once: a workstation
        started later must not follow the link to a pseudo-terminal number
        that another test's simulator has been given since."""
        if self.sim.poll() is None:
            self.sim.kill()
            self.sim.wait()
        if os.path.lexists(self.plc):
            os.remove(self.plc)

    def close(self):
        if self.ws.running():
            self.ws.kill()
        self.stop_simulator()
        self.checker.client.loop_stop()
        self.broker.stop()

    def settle(self):
        """Waits until the checker holds every record the files hold."""
        expected = {leaf: len(records(self.work, prefix)) for leaf, prefix in self.streams.items()}
        wait_for(lambda: all(len({m["seq"] for m in self.checker.messages[leaf]})
                             >= expected[leaf] for leaf in self.streams), 30)

    def compare_streams(self):
        for leaf, prefix in self.streams.items():
            recs = records(self.work, prefix)
            with self.checker.lock:
                msgs = list(self.checker.messages[leaf])
            by_seq = {}
            duplicates = 0
            mismatched = 0
            for m in msgs:
                if m["seq"] in by_seq:
                    duplicates += 1
                    check(by_seq[m["seq"]]["ts"] == m["ts"],
                          f"{leaf} seq {m['seq']} sent twice differently")
                by_seq.setdefault(m["seq"], m)
            missing = [s for s in range(1, len(recs) + 1) if s not in by_seq]
            extra = [s for s in by_seq if s > len(recs)]
            for seq, rec in enumerate(recs, start=1):
                if seq in by_seq and not same(leaf, rec, by_seq[seq]):
                    mismatched += 1
                    if mismatched <= 3:
                        print(f"  {leaf} seq {seq}: file {dict(rec)} message {by_seq[seq]}")
            hist = sum(1 for m in by_seq.values() if m["hist"])
            print(f"{leaf}: records in files {len(recs)}, received {len(msgs)}, "
                  f"distinct {len(by_seq)}, duplicates {duplicates}, missing {len(missing)}, "
                  f"beyond the files {len(extra)}, mismatched {mismatched}, hist {hist}",
                  flush=True)
            check(len(recs) > 0, f"{leaf}: no records recorded")
            check(not missing, f"{leaf}: missing seq {missing[:10]}")
            check(not extra, f"{leaf}: seq beyond the files {extra[:10]}")
            check(mismatched == 0, f"{leaf}: {mismatched} messages differ from their records")

    def journal(self):
        texts = [r["REC_STR"] for r in records(self.work, "jur_")]
        print("journal:", [t for t in texts if "MQTT" in t], flush=True)
        return texts


def outages(plant):
    broker, ws = plant.broker, plant.ws
    broker.stop()

    print("phase 1: broker started after the workstation", flush=True)
    ws.start()
    # Long enough for the first attempt to fail and be reported.
    time.sleep(2)
    broker.start()
    check(wait_for(lambda: plant.checker.count("archive") > 0, 20),
          "nothing published after start")
    plant.await_recovery(1)

    print("phase 2: 10 s broker outage", flush=True)
    # Tries 1, 3, 7 and 15 s after the loss: the fourth finds the broker.
    plant.outage(10, 8)
    plant.await_recovery(2)

    print("phase 3: SIGKILL while the broker is down, restart", flush=True)
    broker.stop()
    time.sleep(1)
    ws.kill()
    ws.start()
    time.sleep(2)
    before = plant.let_in()
    broker.start()
    plant.await_let_in(before)
    plant.await_recovery(3)

    print("phase 4: SIGKILL with the broker up", flush=True)
    ws.kill()
    # The broker publishes the will as soon as it sees the socket closed.
    status = {}
    wait_for(lambda: status.update(retained(plant.port, "status")) or
             status.get("payload", {}).get("state") == "offline", 5, 0.3)
    check(status.get("payload", {}).get("state") == "offline", f"status after SIGKILL: {status}")
    check(bool(status.get("retain")), "status after SIGKILL not retained")

    print("phase 5: start and clean exit", flush=True)
    before = plant.let_in()
    ws.start()
    plant.await_let_in(before)
    online, link = {}, {}
    wait_for(lambda: online.update(retained(plant.port, "status")) or
             online.get("payload", {}).get("state") == "online", 5, 0.3)
    check(online.get("payload", {}).get("state") == "online", f"status while up: {online}")
    wait_for(lambda: link.update(retained(plant.port, "link")) or
             link.get("payload", {}).get("state") == "good", 5, 0.3)
    check(link.get("payload", {}).get("state") == "good", f"link: {link}")
    check(ws.terminate() == 0, "clean exit status")
    status = retained(plant.port, "status")
    check(status.get("payload", {}).get("state") == "offline",
          f"status after clean exit: {status}")
    check(status.get("payload", {}).get("session", 0) == 3,
          f"session of the third start: {status}")

    plant.settle()
    plant.close()
    plant.compare_streams()
    texts = plant.journal()
    late = [t for t in texts if "передано с опозданием" in t]
    errors = [t for t in texts if t.startswith("Нет связи с брокером MQTT")]
    # The broker missing at the start, the outage, the restart.
    check(len(late) >= 3, f"recoveries journalled: {late}")
    # Once per outage and process: the third outage is told by the process
    # killed in it and again by the one started while it lasts.
    check(3 <= len(errors) <= 4, f"outage reports: {errors}")
    check(any("Запуск программы" == t for t in texts), "Cyrillic start entry")


def frozen(plant):
    broker, ws = plant.broker, plant.ws

    print("phase 1: a broker that holds the connection and never answers", flush=True)
    before = plant.let_in()
    ws.start()
    plant.await_let_in(before)
    check(wait_for(lambda: plant.checker.count("archive") > 0, 10),
          "nothing published after start")
    normal = plant.poll_rate(4)
    before = plant.let_in()
    broker.proc.send_signal(signal.SIGSTOP)
    # Longer than the keepalive and the wait for its answer together, so
    # that the workstation gives the connection up while the broker sleeps.
    rate = plant.poll_rate(20)
    broker.proc.send_signal(signal.SIGCONT)
    print(f"  polls per second: {normal:.1f} before, {rate:.1f} with the broker frozen",
          flush=True)
    check(rate > 0.8 * normal, f"poll rate {rate:.1f}/s with the broker frozen, "
          f"{normal:.1f}/s before")
    # Given up while frozen, the connection is made again at the next try,
    # not after a pause grown by every publish that failed with it.
    plant.await_let_in(before, 5)
    plant.await_recovery(1)
    check(ws.terminate() == 0, "exit status after the frozen broker")
    plant.settle()
    plant.compare_streams()

    print("phase 2: a daily file removed before its records went out", flush=True)
    # Without the controller from here on: the lost records are the copy's.
    plant.stop_simulator()
    broker.stop()
    today = sorted(n for n in os.listdir(plant.work) if n.startswith("jur_"))[-1]
    ws.start()
    time.sleep(2)
    old = os.path.join(plant.work, "jur_2001_01_01.dbf")
    shutil.copy(os.path.join(plant.work, today), old)
    copied = len(list(dbfread.DBF(old, encoding="cp866")))
    # The publisher looks at the files at least once a second.
    time.sleep(1.5)
    os.remove(old)
    time.sleep(1.5)
    check(ws.terminate() == 0, "exit status after the removed file")
    plant.close()
    lost = [t for t in plant.journal() if "файл удалён" in t]
    check(lost == [f"Не передано брокеру MQTT (файл удалён): {copied}"],
          f"{copied} records of a removed file reported as {lost}")


def forgetful(plant):
    ws = plant.ws

    def state(leaf):
        got = {}
        wait_for(lambda: got.update(retained(plant.port, leaf)) or bool(got), 5, 0.3)
        return got.get("payload", {})

    print("phase 1: the archive left out", flush=True)
    before = plant.let_in()
    ws.start()
    plant.await_let_in(before)
    check(wait_for(lambda: plant.checker.count("doses") > 0, 10), "no dose published")
    check(state("link").get("state") == "good", "link not retained as good")

    print("phase 2: the broker restarts with nothing retained", flush=True)
    # The workstation tries again 1, 3 and 7 s after the loss, the checker
    # every second: the checker, whose subscription went with the broker,
    # is back before the workstation sends anything.
    plant.outage(4, 6)
    for leaf, key, value in [("status", "state", "online"), ("link", "state", "good")]:
        got = state(leaf)
        check(got.get(key) == value, f"{leaf} after the broker lost it: {got}")
    # The simulator's alarms are set from its first reply on.
    alarms = state("alarms")
    check(isinstance(alarms.get("active"), list) and "ts" in alarms,
          f"alarms after the broker lost them: {alarms}")
    check(ws.terminate() == 0, "exit status")
    plant.settle()
    plant.close()
    plant.compare_streams()
    check(plant.checker.count("archive") == 0,
          f"{plant.checker.count('archive')} archive records published with Archive=0")
    check(len(records(plant.work, "arh_")) > 0, "no archive recorded")
    with open(os.path.join(plant.work, "mqtt_state.json")) as f:
        check("archive" not in json.load(f), "an archive cursor kept with Archive=0")


def main():
    name = sys.argv[2]
    run = {"outages": outages, "frozen": frozen, "forgetful": forgetful}[name]
    plant = Plant(name, archive=name != "forgetful", persistence=name != "forgetful")
    try:
        run(plant)
    finally:
        plant.close()
    return verdict(plant.work)


if __name__ == "__main__":
    sys.exit(main())
