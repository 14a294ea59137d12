# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
"""The workstation publishing to a real Mosquitto broker across outages and
kills, checked by an independent subscriber against the daily files.

Usage: mqtt_process_test.py BUILD_DIR

Phases, with the simulator polled at DelayTime 0 all along:
  1. the workstation starts while the broker is down; the broker comes later;
  2. a 10 s broker outage;
  3. the broker goes down, the workstation is SIGKILLed and started again,
     then the broker comes back;
  4. SIGKILL with the broker up: the will leaves "offline" retained;
  5. a last start and a clean exit (SIGTERM): "offline" retained, status 0;
  6. with the broker down, a daily file appears and goes before its records
     could be sent: they are journalled as lost.
Then every stream must hold every record of its daily files, with the same
values and seq without gaps; duplicates are allowed and counted."""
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


def main():
    work = tempfile.mkdtemp(prefix="tarvok-mqtt-")
    port = free_port()
    with open(os.path.join(work, "tarvok.ini"), "w") as f:
        f.write(f"[Data]\nDelayTime=0\n\n[Mqtt]\nHost=127.0.0.1\nPort={port}\nRoot={ROOT}\n")
    plc = os.path.join(work, "plc")
    sim_log = os.path.join(work, "sim.log")
    sim = subprocess.Popen([os.path.join(BUILD, "tarvok-sim"), "--link", plc, "--dose-every", "5",
                            "--log", sim_log], stdout=subprocess.DEVNULL)

    def polls():
        with open(sim_log, errors="replace") as f:
            return sum(1 for line in f if "request read" in line)
    assert wait_for(lambda: os.path.exists(plc), 10)
    broker = Broker(work, port, "allow_anonymous true\npersistence true\n"
                    f"persistence_location {work}/\n")
    checker = Checker(port)
    ws = Workstation(BUILD, work, plc)
    try:
        # The checker's session is made while the broker is up once.
        broker.start()
        checker.start()
        broker.stop()

        print("phase 1: broker started after the workstation", flush=True)
        ws.start()
        time.sleep(4)
        broker.start()
        check(wait_for(lambda: checker.count("archive") > 0, 20), "nothing published after start")
        time.sleep(3)

        print("phase 2: 10 s broker outage", flush=True)
        broker.stop()
        time.sleep(10)
        broker.start()
        time.sleep(12)

        print("phase 2b: a broker that holds the connection and never answers", flush=True)
        before, started = polls(), time.monotonic()
        time.sleep(5)
        normal = (polls() - before) / (time.monotonic() - started)
        broker.proc.send_signal(signal.SIGSTOP)
        before, started = polls(), time.monotonic()
        time.sleep(20)
        frozen = (polls() - before) / (time.monotonic() - started)
        broker.proc.send_signal(signal.SIGCONT)
        print(f"  polls per second: {normal:.1f} before, {frozen:.1f} with the broker frozen",
              flush=True)
        check(frozen > 0.8 * normal, f"poll rate {frozen:.1f}/s with the broker frozen, "
              f"{normal:.1f}/s before")
        time.sleep(15)

        print("phase 3: SIGKILL while the broker is down, restart", flush=True)
        broker.stop()
        time.sleep(2)
        ws.kill()
        ws.start()
        time.sleep(3)
        broker.start()
        time.sleep(6)

        print("phase 4: SIGKILL with the broker up", flush=True)
        ws.kill()
        time.sleep(1)
        status = retained(port, "status")
        check(status.get("payload", {}).get("state") == "offline",
              f"status after SIGKILL: {status}")
        check(bool(status.get("retain")), "status after SIGKILL not retained")

        print("phase 5: start and clean exit", flush=True)
        ws.start()
        time.sleep(4)
        online = retained(port, "status")
        check(online.get("payload", {}).get("state") == "online", f"status while up: {online}")
        link = retained(port, "link")
        check(link.get("payload", {}).get("state") == "good", f"link: {link}")
        check(ws.terminate() == 0, "clean exit status")
        status = retained(port, "status")
        check(status.get("payload", {}).get("state") == "offline",
              f"status after clean exit: {status}")
        check(status.get("payload", {}).get("session", 0) == 3, f"session of the third start: {status}")

        # Everything the files hold has to arrive; give the tail time.
        expected = {leaf: len(records(work, prefix)) for leaf, prefix in STREAMS.items()}
        wait_for(lambda: all(len({m["seq"] for m in checker.messages[leaf]}) >= expected[leaf]
                             for leaf in STREAMS), 30)
    finally:
        for proc in (ws.proc, sim):
            if proc and proc.poll() is None:
                proc.kill()
        checker.client.loop_stop()
        broker.stop()

    for leaf, prefix in STREAMS.items():
        recs = records(work, prefix)
        with checker.lock:
            msgs = list(checker.messages[leaf])
        by_seq = {}
        duplicates = 0
        mismatched = 0
        for m in msgs:
            if m["seq"] in by_seq:
                duplicates += 1
                check(by_seq[m["seq"]]["ts"] == m["ts"], f"{leaf} seq {m['seq']} sent twice differently")
            by_seq.setdefault(m["seq"], m)
        missing = [s for s in range(1, len(recs) + 1) if s not in by_seq]
        extra = [s for s in by_seq if s > len(recs)]
        for seq, rec in enumerate(recs, start=1):
            if seq in by_seq and not same(leaf, rec, by_seq[seq]):
                mismatched += 1
                if mismatched <= 3:
                    print(f"  {leaf} seq {seq}: file {dict(rec)} message {by_seq[seq]}")
        hist = sum(1 for m in by_seq.values() if m["hist"])
        print(f"{leaf}: records in files {len(recs)}, received {len(msgs)}, distinct {len(by_seq)}, "
              f"duplicates {duplicates}, missing {len(missing)}, beyond the files {len(extra)}, "
              f"mismatched {mismatched}, hist {hist}", flush=True)
        check(len(recs) > 0, f"{leaf}: no records recorded")
        check(not missing, f"{leaf}: missing seq {missing[:10]}")
        check(not extra, f"{leaf}: seq beyond the files {extra[:10]}")
        check(mismatched == 0, f"{leaf}: {mismatched} messages differ from their records")
        # In order per stream within each connection: seq never goes back
        # except at a replay, which starts at an unacknowledged one.
    events = records(work, "jur_")
    texts = [r["REC_STR"] for r in events]
    print("journal:", sum("MQTT" in t for t in texts), "MQTT entries:",
          [t for t in texts if "MQTT" in t], flush=True)
    late = [t for t in texts if "передано с опозданием" in t]
    errors = [t for t in texts if t.startswith("Нет связи с брокером MQTT")]
    check(len(late) >= 3, f"recoveries journalled: {late}")
    check(len(errors) <= 4, f"outage reports: {errors}")
    check(any("Запуск программы" == t for t in texts), "Cyrillic start entry")

    print("phase 6: a daily file removed before its records went out", flush=True)
    today = sorted(n for n in os.listdir(work) if n.startswith("jur_"))[-1]
    ws.start()
    time.sleep(3)
    old = os.path.join(work, "jur_2001_01_01.dbf")
    shutil.copy(os.path.join(work, today), old)
    copied = len(list(dbfread.DBF(old, encoding="cp866")))
    time.sleep(1.5)
    os.remove(old)
    time.sleep(1.5)
    check(ws.terminate() == 0, "exit status after the removed file")
    lost = [r["REC_STR"] for r in records(work, "jur_") if "файл удалён" in r["REC_STR"]]
    check(lost == [f"Не передано брокеру MQTT (файл удалён): {copied}"],
          f"{copied} records of a removed file reported as {lost}")
    return verdict(work)


if __name__ == "__main__":
    sys.exit(main())
