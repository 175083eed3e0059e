"""PFM and picture files, and scores against a ground truth."""

import os
import pickle
import re
import struct
import subprocess
import sys
import zlib

import numpy as np
import pytest
import stereo_disparity
from conftest import SAMPLES, run_disparity_map


def write_grey_png(path, values):
    """An 8-bit greyscale PNG of the uint8 H x W `values`, as Middlebury's masks are."""
    height, width = values.shape
    rows = b"".join(b"\0" + row.tobytes() for row in np.asarray(values, np.uint8))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    path.write_bytes(b"\x89PNG\r\n\x1a\n" +
                     chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
                     chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


@pytest.fixture(scope="module")
def truth():
    return stereo_disparity.read_pfm(SAMPLES / "truth.pfm")


def test_pfm_read_and_written_back_is_the_same_file(tmp_path, truth):
    assert truth.dtype == np.float32 and truth.shape == (323, 411)
    stereo_disparity.write_pfm(str(tmp_path / "copy.pfm"), truth)
    assert (tmp_path / "copy.pfm").read_bytes() == (SAMPLES / "truth.pfm").read_bytes()


def test_pfm_rows_run_from_the_top(tmp_path):
    field = np.array([[1, 2, 3], [4, 5, np.inf]], np.float32)
    stereo_disparity.write_pfm(tmp_path / "d.pfm", field)
    data = (tmp_path / "d.pfm").read_bytes()
    assert data.startswith(b"Pf\n3 2\n-1.0\n")
    # The file holds the bottom row first, as the format wants.
    assert np.frombuffer(data[-24:], "<f4").tolist() == [4, 5, np.inf, 1, 2, 3]
    np.testing.assert_array_equal(stereo_disparity.read_pfm(tmp_path / "d.pfm"), field)


def test_big_endian_pfm_is_read(tmp_path):
    field = np.array([[0.5, -2], [np.inf, 7]], np.float32)
    (tmp_path / "be.pfm").write_bytes(b"Pf\n2 2\n1.0\n" + field[::-1].astype(">f4").tobytes())
    np.testing.assert_array_equal(stereo_disparity.read_pfm(tmp_path / "be.pfm"), field)


def test_unreadable_files_raise_oserror_naming_them(tmp_path):
    damaged = tmp_path / "short.pfm"
    damaged.write_bytes(b"Pf\n4 4\n-1.0\n" + bytes(10))
    not_a_picture = tmp_path / "words.png"
    not_a_picture.write_text("no picture here")
    odd_mask = tmp_path / "odd.png"
    write_grey_png(odd_mask, np.array([[0, 128], [255, 7]]))
    colour_mask = tmp_path / "colour.png"
    stereo_disparity.write_picture(colour_mask, np.zeros((2, 2, 3), np.uint8))
    cases = [
        (stereo_disparity.read_pfm, tmp_path / "missing.pfm", "No such file or directory"),
        (stereo_disparity.read_pfm, damaged, "the pixel data holds 10 bytes"),
        (stereo_disparity.read_pfm, tmp_path, "it is a folder"),
        (stereo_disparity.read_picture, tmp_path / "missing.png", ""),
        (stereo_disparity.read_picture, not_a_picture, "not a BMP, JPEG, GIF or PNG picture"),
        (stereo_disparity.read_mask, odd_mask, "pixel (1, 1) is 7; a mask holds only 0"),
        (stereo_disparity.read_mask, colour_mask, "a PNG of 8-bit colours"),
        (stereo_disparity.read_mask, tmp_path / "missing.png", ""),
        (stereo_disparity.read_scene, not_a_picture, "it is not a folder"),
        (stereo_disparity.read_scene, tmp_path / "missing", "it is not a folder"),
    ]
    for read, path, reason in cases:
        with pytest.raises(OSError, match=re.escape(str(path)) + ".*" + re.escape(reason)):
            read(path)


def test_failed_writes_leave_nothing_behind(tmp_path):
    field = np.zeros((2, 2), np.float32)
    picture = np.zeros((2, 2), np.uint8)
    (tmp_path / "folder.pfm").mkdir()
    (tmp_path / "kept.pfm").write_bytes(b"old")
    with pytest.raises(OSError, match="folder.pfm: it is a folder"):
        stereo_disparity.write_pfm(tmp_path / "folder.pfm", field)
    with pytest.raises(OSError, match="missing/d.pfm"):
        stereo_disparity.write_pfm(tmp_path / "missing/d.pfm", field)
    with pytest.raises(OSError, match="folder.pfm: it is a folder"):
        stereo_disparity.write_picture(tmp_path / "folder.pfm", picture)
    with pytest.raises(ValueError, match="disparity must be H x W"):
        stereo_disparity.write_pfm(tmp_path / "kept.pfm", np.zeros((2, 2, 3), np.float32))
    assert sorted(os.listdir(tmp_path)) == ["folder.pfm", "kept.pfm"]
    assert (tmp_path / "kept.pfm").read_bytes() == b"old"


@pytest.fixture(scope="module")
def partly_matched(tmp_path_factory, pair):
    """A right picture where part of the left one finds no match, in a file."""
    right = pair[1].copy()
    right[:, 200:] = 0
    path = tmp_path_factory.mktemp("partly") / "right.png"
    stereo_disparity.write_picture(path, right)
    return path, stereo_disparity.compute(pair[0], right)


@pytest.mark.parametrize("threshold", [2.0, 0.5, 0])
@pytest.mark.parametrize("masked", [False, True])
def test_score_gives_the_figures_of_the_command(tmp_path, partly_matched, truth, threshold,
                                                masked):
    right_file, result = partly_matched
    assert np.isinf(result.disparity).any()
    mask = None
    truth_file = SAMPLES / "truth.pfm"
    if masked:
        # The command leaves out pixels whose truth is unknown: the same as a mask.
        mask = np.zeros(truth.shape, bool)
        mask[50:250:2, 30:] = True
        truth_file = tmp_path / "masked.pfm"
        stereo_disparity.write_pfm(truth_file, np.where(mask, truth, np.float32(np.inf)))
    command = run_disparity_map("--truth", truth_file, "--bad-threshold", threshold,
                                SAMPLES / "left.jpg", right_file)
    score = stereo_disparity.score(result.disparity, truth, threshold, mask)
    assert str(score) == command.stdout
    assert score.threshold == threshold
    assert 0 < score.no_estimate <= score.bad_pixels < score.pixels_scored
    assert score.bad_share == score.bad_pixels / score.pixels_scored
    assert str(pickle.loads(pickle.dumps(score))) == command.stdout


def test_score_without_pixels_to_count():
    unknown = np.full((2, 3), np.inf, np.float32)
    score = stereo_disparity.score(np.zeros((2, 3), np.float32), unknown)
    assert (score.pixels_scored, score.bad_share, score.mean_absolute_error) == (0, None, None)
    assert "bad pixels (error above 2 px): n/a" in str(score)


def test_score_refusals():
    field = np.zeros((2, 3), np.float32)
    cases = [
        ((field, np.zeros((3, 2), np.float32)), {}, ValueError,
         "truth is 2 x 3 pixels, disparity 3 x 2 pixels."),
        ((field, field.astype(np.float64)), {}, TypeError,
         "truth must be a numpy float32 array; got dtype float64."),
        ((field, field), {"threshold": -1}, ValueError,
         "threshold must be a finite number of pixels, 0 or more (got -1.0)."),
        ((field, field), {"threshold": float("nan")}, ValueError,
         "threshold must be a finite number of pixels, 0 or more (got nan)."),
        ((field, field), {"mask": np.ones((2, 3), np.uint8)}, TypeError,
         "mask must be a numpy bool array; got dtype uint8."),
        ((field, field), {"mask": np.ones((3, 2), bool)}, ValueError,
         "mask must be 3 x 2 pixels like the disparities; got shape (3, 2)."),
    ]
    for args, kwargs, error, message in cases:
        with pytest.raises(error, match="^" + re.escape(message) + "$"):
            stereo_disparity.score(*args, **kwargs)


def test_mask_is_read_as_written(tmp_path):
    values = np.array([[0, 128, 255], [255, 255, 128]], np.uint8)
    write_grey_png(tmp_path / "mask.png", values)
    mask = stereo_disparity.read_mask(tmp_path / "mask.png")
    assert mask.dtype == np.uint8
    np.testing.assert_array_equal(mask, values)


@pytest.mark.parametrize("files, calibration, truth, mask, ndisp", [
    # The Middlebury 2014 layout; its truth wins over the shorter name.
    (["disp0GT.pfm", "disp0.pfm", "mask0nocc.png"], "ndisp=7\n", "disp0GT.pfm", "mask0nocc.png",
     7),
    (["disp0.pfm"], "cam0=[400 0 19.5; 0 400 11.5; 0 0 1]\r\nndisp=290\r\n", "disp0.pfm",
     None, 290),
    (["mask0nocc.png"], "width=4\n", None, "mask0nocc.png", None),  # calib.txt without ndisp
    (["disp0GT.pfm"], "ndisp=abc\n", "disp0GT.pfm", None, None),
    ([], None, None, None, None),
])
def test_read_scene_gives_the_files_the_command_reads(tmp_path, files, calibration, truth, mask,
                                                      ndisp):
    scene = tmp_path / "Adirondack"
    scene.mkdir()
    for name in files:
        (scene / name).write_bytes(b"")
    if calibration is not None:
        (scene / "calib.txt").write_text(calibration, newline="")
    for given in (scene, str(scene) + "/"):
        assert stereo_disparity.read_scene(given) == {
            "name": "Adirondack", "left": str(scene / "im0.png"),
            "right": str(scene / "im1.png"), "calibration": str(scene / "calib.txt"),
            "truth": truth and str(scene / truth), "mask": mask and str(scene / mask),
            "ndisp": ndisp}


def test_a_file_name_reaches_the_message_escaped(tmp_path):
    with pytest.raises(OSError) as raised:
        stereo_disparity.read_picture(tmp_path / "evil\x1b]0;owned\x07.png")
    assert "\x1b" not in str(raised.value) and "\x07" not in str(raised.value)
    assert "evil\\x1b]0;owned\\x07.png" in str(raised.value)


FULL_DISK_WRITERS = {
    "map.png": "stereo_disparity.write_picture(path, noise)",
    "map.bmp": "stereo_disparity.write_picture(path, noise)",
    "map.pfm": "stereo_disparity.write_pfm(path, noise[..., 0].astype(np.float32))",
}


@pytest.mark.parametrize("name", FULL_DISK_WRITERS)
def test_a_write_onto_a_full_disk_fails_and_keeps_the_old_file(tmp_path, name):
    # Files of this process may not grow beyond 16 KB: a disk full after that.
    path = tmp_path / name
    path.write_bytes(b"the older file")
    script = f"""
import resource, signal, sys
import numpy as np
import stereo_disparity
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
resource.setrlimit(resource.RLIMIT_FSIZE, (16384, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
noise = np.random.default_rng(1).integers(0, 256, (200, 300, 3), dtype=np.uint8)
path = {str(path)!r}
try:
    {FULL_DISK_WRITERS[name]}
except OSError as e:
    sys.exit(str(e))
"""
    process = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                             timeout=60)
    assert process.returncode == 1
    assert process.stderr.strip() == f"Cannot {'save' if name != 'map.pfm' else 'write'} " \
                                     f"{path}: File too large."
    assert path.read_bytes() == b"the older file"
    assert os.listdir(tmp_path) == [name]
