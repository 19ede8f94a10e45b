"""The benchmark scenarios and what bench/run and bench/gate share: the Release
build, the sample games and the instruction counts of callgrind."""
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-release")
BIN = os.path.join(BUILD, "bin")  # the programs measured
SAMPLE = os.path.join(BUILD, "bin", "qvsample")


def build():
    for argv in (["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                  "-DQV_BUILD_TESTS=OFF"],
                 ["cmake", "--build", BUILD, "-j", str(min(6, os.cpu_count() or 2))]):
        proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if proc.returncode != 0:
            sys.stdout.write(proc.stdout.decode(errors="replace"))
            sys.exit("bench: the Release build failed")


def generate(args, directory):
    subprocess.run([SAMPLE, directory] + args, check=True,
                   stdout=subprocess.DEVNULL)


def players(n, ext):
    if ext == "rst":
        return ["PLAYER%d.RST" % p for p in range(1, n + 1)]
    return ["chart%d.qv" % p for p in range(1, n + 1)]


class Scenario:
    """One program run over a game directory that is set up anew each time."""

    def __init__(self, name, generate, argv, inputs, stdin=b"", setup=None, local=False,
                 target=None):
        self.name = name
        self.generate = generate  # arguments of the sample generator
        self.argv = argv          # program and parameters, run in the game directory
        self.inputs = inputs      # the input files whose bytes cp copies; None: all
        self.stdin = stdin
        self.setup = setup        # extra step on a fresh directory
        self.local = local        # run a copy of the program placed in the game directory
        self.target = target      # the most times the replay floor it may take

    def program(self, work):
        if self.local:
            return os.path.join(work, self.argv[0])
        return os.path.join(BIN, self.argv[0])

    def command(self, work):
        return [self.program(work)] + self.argv[1:]

    def input_names(self, master):
        if self.inputs is not None:
            return self.inputs
        return sorted(os.listdir(master))

    def make_master(self, master):
        if os.path.exists(master):
            shutil.rmtree(master)
        generate(self.generate, master)

    def fresh(self, master, work):
        if os.path.exists(work):
            shutil.rmtree(work)
        shutil.copytree(master, work)
        if self.setup:
            self.setup(work)
        if self.local:
            shutil.copy2(os.path.join(BIN, self.argv[0]), work)


def register_extra(work):
    # QVTOPICS reads qv-res.cfg from its current directory.
    with open(os.path.join(work, "qv-res.cfg"), "wb") as f:
        f.write(b"extra.res\r\n")


def scenarios():
    every = players(11, "rst")
    charts = players(11, "qv")
    return [
        Scenario("qvsplit", ["--max"], ["qvsplit", "/t", "."], every, target=1.25),
        # One result file of a real game's size, about 40 KB.
        Scenario("qvsplit-40k", [], ["qvsplit", "10", "."], ["PLAYER10.RST"], target=2.0),
        Scenario("qvfuse", ["--max"], ["qvfuse", "."], charts, target=2.75),
        Scenario("qvfuse-m", ["--max"], ["qvfuse", "/m", "."], charts, target=3.0),
        Scenario("qvtopics-tree", ["--pages", "1000"], ["qvtopics"], ["QV.RES"], b"b\n",
                 register_extra, target=2.5),
        Scenario("qvtopics-index", ["--pages", "1000"], ["qvtopics"], ["QV.RES"], b"a\n",
                 register_extra, target=2.5),
        # Deleting the files of a whole game; cp copies all of them.
        Scenario("qvclean", ["--max", "--unpacked"],
                 ["qvclean", "/l", "."] + [str(p) for p in range(1, 12)], None, target=1.25),
        # QVENROL writes qv-res.cfg beside its own program file: a copy runs in the game.
        Scenario("qvenrol", ["--max", "--full-config"], ["qvenrol", "extra.res", "; benchmark"],
                 ["qv-res.cfg", "extra.res"], local=True, target=2.2),
    ]


def callgrind(argv, cwd, stdin, out):
    """The instructions of one run of argv under callgrind, or None."""
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv,
                          cwd=cwd, input=stdin, capture_output=True)
    for line in proc.stderr.decode(errors="replace").splitlines():
        if "Collected" in line:
            return int(line.split()[-1])
    return None


def scenario_instructions(scenario, scratch):
    master = os.path.join(scratch, scenario.name + "-cg")
    work = master + "-w"
    scenario.make_master(master)
    scenario.fresh(master, work)
    count = callgrind(scenario.command(work), work, scenario.stdin, master + ".out")
    shutil.rmtree(master)
    shutil.rmtree(work)
    return count
