"""The Dask batch on a local two-worker cluster: the command's outputs in both
modes, and resuming."""

import csv
import io
import json
import os
import re
import runpy
import subprocess
import sys
import types
from pathlib import Path

import numpy as np
import pytest
import stereo_disparity
from conftest import SAMPLES, run_disparity_map
from files_test import write_grey_png

SCRIPT = Path(__file__).with_name("dask_batch.py")
SETTINGS = ["--block-width", "8", "--h-deviation", "10.5"]
OTHER_SETTINGS = ["--block-width", "6", "--h-deviation", "5", "--units-per-pixel", "12"]
# Dense options of the batch and of disparity-map, with the DenseMatcher settings they give.
DENSE_CASES = [
    ([], {}),
    (["--min-disparity=-2", "--num-disparities", "14", "--block-width", "7", "--block-height",
      "5", "--lr-check", "1", "--uniqueness", "10", "--subpixel", "--fill", "--median", "3"],
     {"min_disparity": -2, "num_disparities": 14, "block_width": 7, "block_height": 5,
      "lr_check": 1, "uniqueness": 10, "subpixel": True, "fill": True, "median": 3}),
]


@pytest.fixture(scope="module")
def batch(tmp_path_factory, pair):
    """Small pairs cut from the built-in one: NAME-left/NAME-right files (one
    with a truth beside it), a Middlebury scene folder and a damaged pair.
    Maps each name to its left and right files and its truth."""
    folder = tmp_path_factory.mktemp("batch")
    truth = stereo_disparity.read_pfm(SAMPLES / "truth.pfm")
    left, right = pair
    pairs = {}
    for k, suffix in enumerate([".png", ".bmp", ".png"]):
        area = np.s_[40 * k:40 * k + 48, 60 * k:60 * k + 64]
        files = [folder / f"p{k}-{side}{suffix}" for side in ("left", "right")]
        stereo_disparity.write_picture(files[0], left[area])
        stereo_disparity.write_picture(files[1], right[area])
        pairs[f"p{k}"] = (*files, None)
    stereo_disparity.write_pfm(folder / "p2-truth.pfm", truth[80:128, 120:184])
    pairs["p2"] = (*pairs["p2"][:2], folder / "p2-truth.pfm")

    scene = folder / "scene"
    scene.mkdir()
    area = np.s_[150:200, 200:270]
    stereo_disparity.write_picture(scene / "im0.png", left[area])
    stereo_disparity.write_picture(scene / "im1.png", right[area])
    stereo_disparity.write_pfm(scene / "disp0.pfm", truth[area])
    pairs["scene"] = (scene / "im0.png", scene / "im1.png", scene / "disp0.pfm")

    (folder / "damaged-left.png").write_bytes(b"\x89PNG\r\n\x1a\n" + bytes(20))
    stereo_disparity.write_picture(folder / "damaged-right.png", right[:10, :10])
    (folder / "unpaired-left.png").write_bytes(b"")
    return folder, pairs


def run_script(*arguments, timeout=300):
    return subprocess.run([sys.executable, str(SCRIPT), *map(str, arguments)],
                          capture_output=True, text=True, timeout=timeout)


def read_summary(out):
    with open(out / "summary.csv", newline="") as f:
        return {row["name"]: row for row in csv.DictReader(f)}


def run_batch(folder, settings=SETTINGS, out=None):
    """The script over `folder` on two local workers; its summary by name."""
    out_arguments = ["--out", out] if out else []
    process = run_script("--workers", "2", *settings, *out_arguments, folder)
    assert process.returncode == 1, process.stderr  # the damaged pair
    assert "damaged: Cannot load " in process.stderr
    return read_summary(out or folder / "disparity-maps")


def record_of(units_per_pixel=15, **settings):
    """The settings record of the batch's outputs, for these settings in pixels."""
    return {"version": stereo_disparity.__version__, "mode": "blocks",
            "units_per_pixel": units_per_pixel,
            "settings": stereo_disparity.convert_settings(units_per_pixel=units_per_pixel,
                                                          **settings)}


def dense_record(**settings):
    """The settings record of the batch's dense outputs for these DenseMatcher settings."""
    matcher = stereo_disparity.DenseMatcher(**settings)
    names = ["min_disparity", "num_disparities", "block_width", "block_height", "lr_check",
             "uniqueness", "subpixel", "fill", "median"]
    return {"version": stereo_disparity.__version__, "mode": "dense",
            "settings": {name: getattr(matcher, name) for name in names}}


def assert_dense_outputs(out, pairs, options, settings, scratch):
    """Each pair's outputs are disparity-map --dense's with `options`, its map the
    colour view of DenseMatcher(**settings)'s result, beside the record of `settings`."""
    for name, (left, right, _) in pairs.items():
        run_disparity_map("--dense", *options, "--pfm", scratch / f"{name}.pfm", "--confidence",
                          scratch / f"{name}-confidence.pfm", left, right)
        for kind, command in (("disparity", f"{name}.pfm"),
                              ("confidence", f"{name}-confidence.pfm")):
            assert (out / f"{name}-{kind}.pfm").read_bytes() == \
                (scratch / command).read_bytes(), (name, kind)
        result = stereo_disparity.DenseMatcher(**settings).compute(
            stereo_disparity.read_picture(left), stereo_disparity.read_picture(right))
        assert np.array_equal(stereo_disparity.read_picture(out / f"{name}-map.png"),
                              result.map), name
        assert json.loads((out / f"{name}-settings.json").read_text()) == \
            dense_record(**settings), name


def assert_command_outputs(out, pairs, settings, record, scratch):
    """Each pair's outputs are disparity-map's at `settings`, beside `record`."""
    for name, (left, right, _) in pairs.items():
        run_disparity_map(*settings, "--pfm", scratch / f"{name}.pfm", "-o",
                          scratch / f"{name}.png", left, right)
        assert (out / f"{name}-disparity.pfm").read_bytes() == \
            (scratch / f"{name}.pfm").read_bytes(), name
        assert (out / f"{name}-map.png").read_bytes() == \
            (scratch / f"{name}.png").read_bytes(), name
        assert json.loads((out / f"{name}-settings.json").read_text()) == record, name


def modified(out):
    return {p.name: p.stat().st_mtime_ns for p in out.iterdir()}


def test_batch_gives_the_command_outputs_and_resumes(tmp_path, batch):
    folder, pairs = batch
    out = folder / "disparity-maps"

    summary = run_batch(folder)
    assert list(summary) == ["damaged", "p0", "p1", "p2", "scene"]
    assert summary["damaged"]["status"] == "failed"
    for name, (left, right, truth) in pairs.items():
        assert summary[name]["status"] == "computed"
        run_disparity_map(*SETTINGS, "--pfm", tmp_path / f"{name}.pfm", "-o",
                          tmp_path / f"{name}.png", left, right)
        assert (out / f"{name}-disparity.pfm").read_bytes() == \
            (tmp_path / f"{name}.pfm").read_bytes()
        assert (out / f"{name}-map.png").read_bytes() == (tmp_path / f"{name}.png").read_bytes()
        if truth:
            score = stereo_disparity.score(stereo_disparity.read_pfm(tmp_path / f"{name}.pfm"),
                                           stereo_disparity.read_pfm(truth))
            assert summary[name]["pixels_scored"] == str(score.pixels_scored)
            assert float(summary[name]["bad_share"]) == pytest.approx(score.bad_share, abs=1e-6)
        else:
            assert summary[name]["bad_share"] == ""
    first = modified(out)

    # Everything is done: nothing is computed again, and the scores stay.
    again = run_batch(folder)
    assert {name: row["status"] for name, row in again.items()} == {
        "damaged": "failed", "p0": "skipped", "p1": "skipped", "p2": "skipped",
        "scene": "skipped"}
    for name in pairs:
        assert {k: v for k, v in again[name].items() if k != "status"} == \
            {k: v for k, v in summary[name].items() if k != "status"}
    after = modified(out)
    assert {k: v for k, v in after.items() if k != "summary.csv"} == \
        {k: v for k, v in first.items() if k != "summary.csv"}

    # A lost output: only its pair is computed again, to the same file.
    (out / "p1-map.png").unlink()
    third = run_batch(folder)
    assert [name for name, row in third.items() if row["status"] == "computed"] == ["p1"]
    assert (out / "p1-map.png").read_bytes() == (tmp_path / "p1.png").read_bytes()
    changed = {k for k, v in modified(out).items() if after.get(k) != v}
    assert changed == {"p1-map.png", "summary.csv"}


def test_one_worker_of_four_threads_gives_every_pair_the_command_outputs(tmp_path, pair):
    left, right = pair
    names = []
    for k in range(12):
        area = np.s_[7 * k:7 * k + 60 + 3 * k, 11 * k:11 * k + 90 + 5 * k]
        names.append(f"q{k:02}")
        stereo_disparity.write_picture(tmp_path / f"{names[-1]}-left.png", left[area])
        stereo_disparity.write_picture(tmp_path / f"{names[-1]}-right.png", right[area])
    process = subprocess.run([sys.executable, str(SCRIPT), "--workers", "1",
                              "--threads-per-worker", "4", *SETTINGS, str(tmp_path)],
                             capture_output=True, text=True, timeout=300)
    assert process.returncode == 0, process.stderr
    for sign in ("corrupted", "double free", "Segmentation", "KilledWorker", "restart"):
        assert sign not in process.stderr
    out = tmp_path / "disparity-maps"
    with open(out / "summary.csv", newline="") as f:
        assert {row["name"]: row["status"] for row in csv.DictReader(f)} == \
            {name: "computed" for name in names}
    for name in names:
        run_disparity_map(*SETTINGS, "--pfm", tmp_path / "command.pfm", "-o",
                          tmp_path / "command.png", tmp_path / f"{name}-left.png",
                          tmp_path / f"{name}-right.png")
        assert (out / f"{name}-disparity.pfm").read_bytes() == \
            (tmp_path / "command.pfm").read_bytes(), name
        assert (out / f"{name}-map.png").read_bytes() == \
            (tmp_path / "command.png").read_bytes(), name


@pytest.mark.parametrize("arguments, reason", [
    (["--block-width", "0"],
     'Block Width (px): "0" is too small. Enter a number of pixels from 0.067 to 143165576.'),
    (["--units-per-pixel", "0"], "units_per_pixel must be from 1 to 1440 (got 0)."),
    (["--threads-per-worker", "0"], "--threads-per-worker must be 1 or more"),
    (["--bad-threshold", "nan"], "'nan' is not a finite number of pixels, 0 or more"),
    (["--subpixel"], "--subpixel requires --dense"),
    (["--median", "0"], "--median requires --dense"),
    (["--min-disparity=-3", "--h-deviation", "5"], "--min-disparity requires --dense"),
    (["--dense", "--h-deviation", "5"],
     "--dense searches --min-disparity ... --num-disparities, not the deviations"),
    (["--dense", "--v-deviation", "0"],
     "--dense searches --min-disparity ... --num-disparities, not the deviations"),
    (["--dense", "--block-height", "7.5"],
     '--block-height "7.5" is not a whole number of pixels, which --dense needs'),
    (["--dense", "--num-disparities", "0"],
     "the number of disparities must be from 1 to 1024 (got 0)."),
    (["--dense", "--median", "4"], "the median must be an odd number of pixels (got 4)."),
    (["--dense", "--lr-check", "0.5"], "argument --lr-check: '0.5' is not a whole number"),
])
def test_refused_settings_start_no_cluster(tmp_path, arguments, reason):
    process = subprocess.run([sys.executable, str(SCRIPT), *arguments, str(tmp_path)],
                             capture_output=True, text=True, timeout=60)
    assert process.returncode == 2
    assert process.stderr.splitlines()[-1].endswith(reason)
    assert list(tmp_path.iterdir()) == []


def test_a_rerun_with_other_settings_computes_every_pair_again(tmp_path, batch):
    folder, pairs = batch
    out = tmp_path / "out"
    first = run_batch(folder, SETTINGS, out)
    assert {name: first[name]["status"] for name in pairs} == dict.fromkeys(pairs, "computed")
    assert_command_outputs(out, pairs, SETTINGS, record_of(block_width=8, h_deviation=10.5),
                           tmp_path)

    again = run_batch(folder, OTHER_SETTINGS, out)
    other = record_of(block_width=6, h_deviation=5, units_per_pixel=12)
    assert {name: again[name]["status"] for name in pairs} == dict.fromkeys(pairs, "computed")
    assert_command_outputs(out, pairs, OTHER_SETTINGS, other, tmp_path)
    for name in ("p2", "scene"):  # scored anew
        score = stereo_disparity.score(stereo_disparity.read_pfm(out / f"{name}-disparity.pfm"),
                                       stereo_disparity.read_pfm(pairs[name][2]))
        assert float(again[name]["bad_share"]) == pytest.approx(score.bad_share, abs=1e-6)
        assert again[name]["bad_share"] != first[name]["bad_share"]

    # A record missing, unreadable or of another version: its pair is computed again.
    def other_version(path):
        record = json.loads(path.read_text())
        path.write_text(json.dumps({**record, "version": "0.0.1"}))

    damages = {"p0": os.remove, "p1": lambda path: path.write_bytes(b'{"version": '),
               "p2": other_version}
    for name, damage in damages.items():
        damage(out / f"{name}-settings.json")
    before = modified(out)
    third = run_batch(folder, OTHER_SETTINGS, out)
    assert {name: third[name]["status"] for name in pairs} == \
        {"p0": "computed", "p1": "computed", "p2": "computed", "scene": "skipped"}
    assert_command_outputs(out, pairs, OTHER_SETTINGS, other, tmp_path)
    changed = {k for k, v in modified(out).items() if before.get(k) != v}
    assert changed == {f"{name}-{kind}" for name in damages
                       for kind in ("disparity.pfm", "map.png", "settings.json")} | \
        {"summary.csv"}
    assert not [p for p in out.iterdir() if p.suffix == ".tmp"]


@pytest.mark.parametrize("options, settings", DENSE_CASES)
def test_a_dense_batch_gives_the_command_outputs(tmp_path, batch, options, settings):
    folder, pairs = batch
    out = tmp_path / "out"
    summary = run_batch(folder, ["--dense", *options], out)
    assert {name: summary[name]["status"] for name in pairs} == dict.fromkeys(pairs, "computed")
    assert_dense_outputs(out, pairs, options, settings, tmp_path)
    for name in ("p2", "scene"):
        score = stereo_disparity.score(stereo_disparity.read_pfm(tmp_path / f"{name}.pfm"),
                                       stereo_disparity.read_pfm(pairs[name][2]))
        assert summary[name]["pixels_scored"] == str(score.pixels_scored)
        assert float(summary[name]["bad_share"]) == pytest.approx(score.bad_share, abs=1e-6)
        assert float(summary[name]["mean_absolute_error"]) == \
            pytest.approx(score.mean_absolute_error, abs=1e-6)


def test_a_rerun_with_other_dense_settings_or_the_other_mode_computes_again(tmp_path, batch):
    folder, pairs = batch
    out = tmp_path / "out"
    (first_options, _), (options, settings) = DENSE_CASES
    run_batch(folder, ["--dense", *first_options], out)

    statuses = {}
    for run, arguments in enumerate([["--dense", *options], ["--dense", *options], SETTINGS,
                                     ["--dense", *options]]):
        before = modified(out)
        summary = run_batch(folder, arguments, out)
        statuses[run] = {name: summary[name]["status"] for name in pairs}
        changed = {k for k, v in modified(out).items() if before.get(k) != v}
        if run == 1:  # the same settings again: nothing is written but the summary
            assert changed == {"summary.csv"}
            assert_dense_outputs(out, pairs, options, settings, tmp_path)
        elif run == 2:  # the block mode leaves no dense confidence behind
            assert_command_outputs(out, pairs, SETTINGS,
                                   record_of(block_width=8, h_deviation=10.5), tmp_path)
            assert not list(out.glob("*-confidence.pfm"))
        else:
            assert_dense_outputs(out, pairs, options, settings, tmp_path)
    assert statuses == {0: dict.fromkeys(pairs, "computed"), 1: dict.fromkeys(pairs, "skipped"),
                        2: dict.fromkeys(pairs, "computed"), 3: dict.fromkeys(pairs, "computed")}


CALIBRATION = ("cam0=[400 0 35; 0 400 25; 0 0 1]\ncam1=[400 0 35; 0 400 25; 0 0 1]\n"
               "doffs=2\nbaseline=50\nwidth=70\nheight=50\nndisp={}\n")


@pytest.fixture(scope="module")
def scenes(tmp_path_factory, pair):
    """Middlebury 2014 scene folders (one with disp0GT.pfm and mask0nocc.png,
    one without a truth) and a plain pair, through the batch without
    --h-deviation: the folder, the batch's summary and output folder."""
    folder = tmp_path_factory.mktemp("scenes")
    truth = stereo_disparity.read_pfm(SAMPLES / "truth.pfm")
    left, right = pair
    for name, ndisp, area in (("Scored", 12, np.s_[150:200, 200:270]),
                              ("Bare", 9, np.s_[60:110, 100:170])):
        scene = folder / name
        scene.mkdir()
        stereo_disparity.write_picture(scene / "im0.png", left[area])
        stereo_disparity.write_picture(scene / "im1.png", right[area])
        (scene / "calib.txt").write_text(CALIBRATION.format(ndisp))
    scored = folder / "Scored"
    stereo_disparity.write_pfm(scored / "disp0GT.pfm", truth[150:200, 200:270])
    mask = np.full((50, 70), 255, np.uint8)
    mask[:, :6] = 0  # no truth there, whatever the truth file holds
    mask[10:30, 40:55] = 128
    write_grey_png(scored / "mask0nocc.png", mask)
    stereo_disparity.write_picture(folder / "plain-left.png", left[:40, :60])
    stereo_disparity.write_picture(folder / "plain-right.png", right[:40, :60])

    out = folder / "maps"
    process = run_script("--workers", "2", "--block-width", "8", "--out", out, folder)
    assert process.returncode == 0, process.stderr
    return folder, read_summary(out), out


def test_a_middlebury_scene_is_computed_and_scored_as_the_command_does(tmp_path, scenes):
    folder, summary, out = scenes
    scored, bare = folder / "Scored", folder / "Bare"
    command = run_disparity_map("--block-width", 8, "--output-dir", tmp_path,
                                "--middlebury", scored, bare)
    # calib.txt's ndisp is the search, as no --h-deviation was given.
    for name in ("Scored", "Bare"):
        assert (out / f"{name}-disparity.pfm").read_bytes() == \
            (tmp_path / name / "disp0SDM.pfm").read_bytes(), name
    assert json.loads((out / "Scored-settings.json").read_text()) == \
        record_of(block_width=8, h_deviation=12)

    # The table: bad0.5 bad1 bad2 bad4 avgerr rms over non-occluded, then all pixels.
    cells = {line.split()[0]: line.split()[1:] for line in command.stdout.splitlines()[2:]}
    row = summary["Scored"]
    assert float(row["non_occluded_bad_share"]) * 100 == \
        pytest.approx(float(cells["Scored"][2]), abs=0.005)
    assert float(row["non_occluded_mean_absolute_error"]) == \
        pytest.approx(float(cells["Scored"][4]), abs=0.0005)
    assert float(row["bad_share"]) * 100 == pytest.approx(float(cells["Scored"][8]), abs=0.005)
    assert float(row["mean_absolute_error"]) == \
        pytest.approx(float(cells["Scored"][10]), abs=0.0005)

    # The lines --truth with --truth-mask prints hold the pixel counts.
    given = run_disparity_map("--block-width", 8, "--h-deviation", 12, "--truth",
                              scored / "disp0GT.pfm", "--truth-mask", scored / "mask0nocc.png",
                              scored / "im0.png", scored / "im1.png")
    share, error, counted = given.stdout.splitlines()[:3]
    assert share == f"bad pixels (error above 2 px): {float(row['bad_share']) * 100:.3f}%"
    assert error == f"mean absolute error: {float(row['mean_absolute_error']):.4f} px"
    assert counted == (f"pixels scored: {row['pixels_scored']} "
                       f"({row['no_estimate']} without an estimate)")
    unmasked = np.isfinite(stereo_disparity.read_pfm(scored / "disp0GT.pfm")).sum()
    assert int(row["non_occluded_pixels_scored"]) < int(row["pixels_scored"]) < unmasked


@pytest.mark.parametrize("name, problem", [
    ("Scored", ""),
    ("Bare", "no ground truth"),
    ("plain", ""),  # a pair of files needs no truth
])
def test_the_summary_says_which_scene_has_no_truth(scenes, name, problem):
    row = scenes[1][name]
    assert row["status"] == "computed"
    assert row["problem"] == problem
    assert (row["bad_share"] != "") == (name == "Scored")


@pytest.mark.parametrize("out, reason", [
    ("file", "it is not a folder"),
    ("file/maps", "Not a directory"),
    pytest.param("locked", "Permission denied",
                 marks=pytest.mark.skipif(os.geteuid() == 0, reason="root writes anywhere")),
])
def test_an_output_folder_that_cannot_be_written_ends_with_one_line(tmp_path, pair, out, reason):
    stereo_disparity.write_picture(tmp_path / "a-left.png", pair[0][:20, :30])
    stereo_disparity.write_picture(tmp_path / "a-right.png", pair[1][:20, :30])
    (tmp_path / "file").write_bytes(b"")
    (tmp_path / "locked").mkdir(mode=0o500)
    process = run_script("--out", tmp_path / out, tmp_path, timeout=60)
    assert process.returncode == 1
    assert process.stderr == f"dask_batch: cannot write {tmp_path / out}: {reason}\n"


def test_progress_shows_as_lines_without_a_terminal(tmp_path, pair):
    for k in range(3):
        stereo_disparity.write_picture(tmp_path / f"s{k}-left.png", pair[0][:30, 10 * k:40])
        stereo_disparity.write_picture(tmp_path / f"s{k}-right.png", pair[1][:30, 10 * k:40])
    process = run_script("--workers", "1", *SETTINGS, tmp_path)
    assert process.returncode == 0, process.stderr
    lines = [line for line in process.stderr.splitlines() if re.fullmatch(r"\d+/\d+ pairs", line)]
    assert lines == ["1/3 pairs", "2/3 pairs", "3/3 pairs"]


def load_script():
    """The script's functions and classes, run as a module rather than as the program."""
    return types.SimpleNamespace(**runpy.run_path(str(SCRIPT), run_name="dask_batch"))


class Stream(io.StringIO):
    def __init__(self, terminal):
        super().__init__()
        self.terminal = terminal

    def isatty(self):
        return self.terminal


@pytest.mark.parametrize("total, shown", [
    (3, [1, 2, 3]),
    (25, [2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 25]),
    (100, list(range(10, 101, 10))),
])
def test_progress_lines_come_for_every_tenth_and_the_last_pair(total, shown):
    stream = Stream(terminal=False)
    progress = load_script().Progress(total, stream, seconds=float("inf"))
    for _ in range(total):
        progress.step()
    assert stream.getvalue() == "".join(f"{done}/{total} pairs\n" for done in shown)


def test_progress_on_a_terminal_is_a_bar_redrawn_in_place():
    stream = Stream(terminal=True)
    progress = load_script().Progress(4, stream)
    for _ in range(4):
        progress.step()
    frames = stream.getvalue().split("\r")[1:]
    assert frames[0] == f"[{'.' * 40}] 0/4 pairs"
    assert frames[2] == f"[{'#' * 20}{'.' * 20}] 2/4 pairs"
    assert frames[-1] == f"[{'#' * 40}] 4/4 pairs\n"


@pytest.mark.parametrize("options, ranges", [
    ([], {"Scored": 12, "Bare": 9, "plain": 64}),  # a scene's ndisp, else the default
    (["--num-disparities", "20", "--subpixel"], {"Scored": 20, "Bare": 20, "plain": 20}),
])
def test_a_dense_scene_searches_its_ndisp_as_the_command_does(tmp_path, scenes, options,
                                                              ranges):
    folder, _, _ = scenes
    out = tmp_path / "out"
    process = run_script("--workers", "2", "--dense", *options, "--out", out, folder)
    assert process.returncode == 0, process.stderr
    summary = read_summary(out)
    run_disparity_map("--dense", *options, "--output-dir", tmp_path / "command", "--middlebury",
                      folder / "Scored", folder / "Bare")
    for name in ("Scored", "Bare"):
        assert (out / f"{name}-disparity.pfm").read_bytes() == \
            (tmp_path / "command" / name / "disp0SDM.pfm").read_bytes(), name
    run_disparity_map("--dense", *options, "--pfm", tmp_path / "plain.pfm",
                      folder / "plain-left.png", folder / "plain-right.png")
    assert (out / "plain-disparity.pfm").read_bytes() == (tmp_path / "plain.pfm").read_bytes()
    for name, num_disparities in ranges.items():
        record = json.loads((out / f"{name}-settings.json").read_text())
        assert record["settings"]["num_disparities"] == num_disparities, name
        assert record["settings"]["min_disparity"] == 0, name
    scored = folder / "Scored"
    score = stereo_disparity.score(stereo_disparity.read_pfm(out / "Scored-disparity.pfm"),
                                   stereo_disparity.read_pfm(scored / "disp0GT.pfm"), 2.0,
                                   stereo_disparity.read_mask(scored / "mask0nocc.png") == 255)
    assert float(summary["Scored"]["non_occluded_bad_share"]) == \
        pytest.approx(score.bad_share, abs=1e-6)
    assert summary["Bare"]["problem"] == "no ground truth"
