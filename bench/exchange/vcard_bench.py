#!/usr/bin/python3
"""Whole-process figures for quillory-contacts: importing and exporting N contacts from one
vCard 3.0 file (as a phone writes them: names, three numbers, two addresses, a postal
address, a birthday, a note), beside Debian's python3-vobject parsing the same file.

    bench/exchange/vcard_bench.py BUILD_DIR [SIZES...]     (default sizes: 1000 10000 100000)

Each figure is the best of --runs runs (default 3) of a fresh address book."""
import argparse
import os
import shutil
import subprocess
import tempfile
import time

FIRST = ['Anna', 'Jürgen', 'María', 'Haruki', 'Zoë', 'Олег', 'Li', 'Siobhán', 'Kofi', 'Ingrid']
LAST = ['Müller', 'García', 'Ōno', 'Smith', 'Nguyễn', 'Kowalski', "O'Neil", 'Dubois', 'Rossi', 'Ivanova']


def card(i):
    first, last = FIRST[i % 10], LAST[(i // 10) % 10] + str(i)
    return ('BEGIN:VCARD\r\nVERSION:3.0\r\n'
            f'N:{last};{first};;;\r\nFN:{first} {last}\r\n'
            f'TEL;TYPE=CELL:+49 171 {i:07d}\r\nTEL;TYPE=HOME:+49 30 {i:07d}\r\nTEL;TYPE=WORK:+49 40 {i:07d}\r\n'
            f'EMAIL;TYPE=INTERNET;TYPE=pref:{first.lower()}.{i}@example.org\r\n'
            f'EMAIL;TYPE=INTERNET:{i}@work.example.com\r\n'
            f'ADR;TYPE=HOME:;;Hauptstraße {i % 200}\\, Hinterhaus;Köln;;50667;Deutschland\r\n'
            f'BDAY:{1940 + i % 60}-{1 + i % 12:02d}-{1 + i % 28:02d}\r\n'
            f'NOTE:Met at the fair\\, stand {i}\\nCall back in spring\r\n'
            'END:VCARD\r\n')


def best(runs, setup, action):
    times = []
    for _ in range(runs):
        state = setup()
        start = time.perf_counter()
        action(state)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build')
    parser.add_argument('sizes', nargs='*', type=int, default=[1000, 10000, 100000])
    parser.add_argument('--runs', type=int, default=3)
    args = parser.parse_args()
    tool = os.path.join(os.path.abspath(args.build), 'tools', 'quillory-contacts')
    work = tempfile.mkdtemp(prefix='vcard-bench-')
    print(f"{'contacts':>9} {'import s':>9} {'export s':>9} {'vobject parse s':>16} {'file MB':>8}")
    try:
        for size in args.sizes:
            source = os.path.join(work, f'{size}.vcf')
            with open(source, 'w', encoding='utf-8', newline='') as f:
                f.write(''.join(card(i) for i in range(size)))

            def fresh_home():
                home = tempfile.mkdtemp(dir=work)
                return dict(os.environ, QUILLORY_HOME=home)

            def run_import(env):
                subprocess.run([tool, 'import', source, '--duplicates', 'keep'], env=env, check=False,
                               stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

            def filled_home():
                env = fresh_home()
                run_import(env)
                return env

            def run_export(env):
                subprocess.run([tool, 'export', os.path.join(env['QUILLORY_HOME'], 'out.vcf')], env=env,
                               check=True, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)

            def parse_with_vobject(_):
                subprocess.run(['/usr/bin/python3', '-c',
                                'import sys, vobject\n'
                                'n = sum(1 for _ in vobject.readComponents(open(sys.argv[1], encoding="utf-8").read()))\n'
                                'assert n == int(sys.argv[2])', source, str(size)], check=True)

            imported = best(args.runs, fresh_home, run_import)
            exported = best(args.runs, filled_home, run_export)
            vobject_runs = 1 if size >= 100000 else args.runs
            parsed = best(vobject_runs, lambda: None, parse_with_vobject)
            print(f'{size:>9} {imported:>9.3f} {exported:>9.3f} {parsed:>16.3f} {os.path.getsize(source) / 1e6:>8.1f}',
                  flush=True)
    finally:
        shutil.rmtree(work)


main()
