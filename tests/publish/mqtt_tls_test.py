# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
"""The workstation against a Mosquitto broker that takes TLS and a password,
with a CA and certificates made by openssl here: accepted with the right CA,
name and password; a wrong CA, a wrong host name and a wrong password are
each reported once in the journal, in the operator's language, and retried
with a growing pause, not in a loop.

Usage: mqtt_tls_test.py BUILD_DIR"""
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

import dbfread

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_harness import (ROOT, Broker, Workstation, check, free_port, retained,  # noqa: E402
                          verdict)

BUILD = os.path.abspath(sys.argv[1])


def run(*args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(work):
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for ca in ("ca", "other"):
        run("openssl", "req", "-x509", *ec, "-keyout", f"{ca}.key", "-out", f"{ca}.pem",
            "-days", "2", "-subj", f"/CN=Tarvok test {ca}", cwd=work)
    run("openssl", "req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj",
        "/CN=localhost", cwd=work)
    with open(os.path.join(work, "san.cnf"), "w") as f:
        f.write("subjectAltName=DNS:localhost\n")
    run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.cnf", cwd=work)
    os.chmod(os.path.join(work, "server.key"), 0o644)
    run("mosquitto_passwd", "-c", "-b", "passwd", "tarvok", "Пароль-1", cwd=work)
    with open(os.path.join(work, "right"), "w") as f:
        f.write("Пароль-1\n")
    with open(os.path.join(work, "wrong"), "w") as f:
        f.write("пароль-2\n")


def journal(folder):
    texts = []
    for name in sorted(os.listdir(folder)):
        if name.startswith("jur_") and name.endswith(".dbf"):
            texts += [r["REC_STR"] for r in dbfread.DBF(os.path.join(folder, name),
                                                        encoding="cp866")]
    return texts


def main():
    work = tempfile.mkdtemp(prefix="tarvok-mqtt-tls-")
    make_certificates(work)
    login = ("tarvok", "Пароль-1")
    listener = (f"allow_anonymous false\npassword_file {work}/passwd\n"
                f"cafile {work}/ca.pem\ncertfile {work}/server.pem\nkeyfile {work}/server.key\n")
    cases = [
        # name, Mqtt lines, the cause expected in the journal (None: accepted)
        ("accepted", "Host=localhost\nCaFile={w}/ca.pem\nUser=tarvok\nPasswordFile={w}/right\n",
         None),
        ("wrong CA", "Host=localhost\nCaFile={w}/other.pem\nUser=tarvok\nPasswordFile={w}/right\n",
         "сертификат не принят"),
        ("wrong host name", "Host=127.0.0.1\nCaFile={w}/ca.pem\nUser=tarvok\n"
         "PasswordFile={w}/right\n", "сертификат не принят"),
        ("wrong password", "Host=localhost\nCaFile={w}/ca.pem\nUser=tarvok\n"
         # Mosquitto does not tell a wrong password from a denial.
         "PasswordFile={w}/wrong\n", "доступ запрещён (имя, пароль или права)"),
        # A bad value: reported, publishing off, nothing tried.
        ("bad setting", "Host=localhost\nCaFile={w}/ca.pem\nArchive=yes\n", "setting"),
    ]

    def run_case(number, name, lines, cause):
        # Each case has a broker of its own, so that the connections counted
        # are its own and the cases can run side by side.
        port = free_port()
        broker = Broker(work, port, listener)
        broker.start()
        try:
            folder = os.path.join(work, f"case{number}")
            os.mkdir(folder)
            with open(os.path.join(folder, "tarvok.ini"), "w") as f:
                f.write(f"[Data]\nLanguage=\n\n[Mqtt]\nPort={port}\nRoot={ROOT}\n"
                        + lines.format(w=work))
            before = broker.connections("New connection")
            ws = Workstation(BUILD, folder, os.path.join(folder, "no-port"))
            ws.start()
            time.sleep(9)
            attempts = broker.connections("New connection") - before
            if cause is None:
                status = retained(port, "status", tls=os.path.join(work, "ca.pem"), login=login)
                check(status.get("payload", {}).get("state") == "online",
                      f"{name}: status {status}")
            started = time.monotonic()
            check(ws.terminate() == 0, f"{name}: exit status")
            took = time.monotonic() - started
            texts = journal(folder)
            reports = [t for t in texts if "MQTT" in t]
            print(f"{name}: {attempts} connections in 9 s, exit in {took:.1f} s, journal {reports}",
                  flush=True)
            if cause is None:
                check(not reports, f"{name}: {reports}")
                with open(os.path.join(folder, "mqtt_state.json")) as f:
                    state = json.load(f)
                check(state["events"]["acked"] == len(texts),
                      f"{name}: {state['events']} for {len(texts)} journal entries")
                status = retained(port, "status", tls=os.path.join(work, "ca.pem"), login=login)
                check(status.get("payload", {}).get("state") == "offline",
                      f"{name}: status after exit {status}")
            elif cause == "setting":
                check(reports == ["Неверная настройка MQTT (Archive), публикация выключена"],
                      f"{name}: {reports}")
                check(attempts == 0, f"{name}: {attempts} connections")
                check(not os.path.exists(os.path.join(folder, "mqtt_state.json")),
                      f"{name}: publishing ran")
                with open(ws.err_path) as f:
                    check("[Mqtt] Archive: 0 or 1, not yes" in f.read(), f"{name}: standard error")
            else:
                expected = "Нет связи с брокером MQTT: " + cause
                check(reports == [expected], f"{name}: reported {reports}, not once {expected}")
                # 1 s, 2 s, 4 s apart: at most four tries in nine seconds,
                # and one plain connection that tells a refused certificate
                # from a broker that is not there.
                check(1 <= attempts <= 5, f"{name}: {attempts} connections in 9 s")
                check(took < 3, f"{name}: exit took {took:.1f} s")
        except Exception as e:  # noqa: BLE001 - a case that breaks fails, the others go on
            check(False, f"{name}: {e!r}")
        finally:
            broker.stop()

    threads = [threading.Thread(target=run_case, args=(number, *case))
               for number, case in enumerate(cases)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return verdict(work)


if __name__ == "__main__":
    sys.exit(main())
