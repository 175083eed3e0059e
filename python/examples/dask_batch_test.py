"""The Dask batch on a local two-worker cluster: the command's outputs, and resuming."""

import csv
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
import stereo_disparity
from conftest import SAMPLES, run_disparity_map

SCRIPT = Path(__file__).with_name("dask_batch.py")
SETTINGS = ["--block-width", "8", "--h-deviation", "10.5"]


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


def run_batch(folder):
    """The script over `folder` on two local workers; its summary by name."""
    process = subprocess.run([sys.executable, str(SCRIPT), "--workers", "2", *SETTINGS,
                              str(folder)], capture_output=True, text=True, timeout=300)
    assert process.returncode == 1, process.stderr  # the damaged pair
    assert "damaged: Cannot load " in process.stderr
    with open(folder / "disparity-maps/summary.csv", newline="") as f:
        return {row["name"]: row for row in csv.DictReader(f)}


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
])
def test_refused_settings_start_no_cluster(tmp_path, arguments, reason):
    process = subprocess.run([sys.executable, str(SCRIPT), *arguments, str(tmp_path)],
                             capture_output=True, text=True, timeout=60)
    assert process.returncode == 2
    assert process.stderr.splitlines()[-1].endswith(reason)
    assert list(tmp_path.iterdir()) == []
