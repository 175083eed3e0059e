"""Pictures and disparities going in and out as numpy arrays."""

import re

import numpy as np
import pytest
import stereo_disparity


def same_result(a, b):
    return (a.disparity.tobytes() == b.disparity.tobytes() and np.array_equal(a.blocks, b.blocks)
            and np.array_equal(a.map, b.map))


def test_grey_reads_as_equal_red_green_and_blue(pair):
    grey = [p[:, :, 1] for p in pair]
    as_rgb = [np.repeat(g[:, :, None], 3, axis=2) for g in grey]
    assert same_result(stereo_disparity.compute(*grey), stereo_disparity.compute(*as_rgb))


VIEWS = {
    "every other column": lambda p: p[:, ::2],
    "upside down": lambda p: p[::-1],
    "mirrored, channels reversed": lambda p: p[:, ::-1, ::-1],
    "column-major copy": lambda p: np.asfortranarray(p),
    "part of a wider array": lambda p: np.concatenate([p, p], axis=1)[:, 5:405],
    "grey channel view": lambda p: p[:, :, 2],
}


@pytest.mark.parametrize("view", VIEWS.values(), ids=VIEWS.keys())
def test_views_give_the_result_of_their_copies(pair, view):
    left, right = (view(p) for p in pair)
    assert not left.flags.c_contiguous
    copies = [np.ascontiguousarray(p) for p in (left, right)]
    assert same_result(stereo_disparity.compute(left, right), stereo_disparity.compute(*copies))


def test_pictures_are_copied_before_the_run(pair):
    left, right = (p.copy() for p in pair)
    result = stereo_disparity.compute(left, right)
    left[:] = 0
    assert same_result(result, stereo_disparity.compute(*pair))


BIG = 8200  # 8200 x 8200 pixels: more than the picture loader takes
REFUSED = [
    ([[1, 2], [3, 4]], TypeError, "left must be a numpy uint8 array, H x W x 3 (RGB) or H x W"),
    (np.zeros((4, 4), np.float32), TypeError, "left must be a numpy uint8 array; got dtype float32"),
    (np.zeros((4, 4), np.int8), TypeError, "left must be a numpy uint8 array; got dtype int8."),
    (np.zeros((4, 4, 3), np.uint16), TypeError,
     "left must be a numpy uint8 array; got dtype uint16."),
    (np.zeros((4, 4, 4), np.uint8), ValueError,
     "left must be H x W x 3 (RGB) or H x W (grey); got shape (4, 4, 4)"),
    (np.zeros(4, np.uint8), ValueError,
     "left must be H x W x 3 (RGB) or H x W (grey); got shape (4,)."),
    (np.zeros((4, 4, 3, 1), np.uint8), ValueError,
     "left must be H x W x 3 (RGB) or H x W (grey); got shape (4, 4, 3, 1)."),
    (np.zeros((0, 4, 3), np.uint8), ValueError, "left is empty"),
    (np.zeros((4, 0), np.uint8), ValueError, "left is empty"),
    (np.zeros((1, 40000), np.uint8), ValueError,
     "left is 40000 x 1 pixels, larger than this program takes"),
    (np.broadcast_to(np.uint8(0), (BIG, BIG)), ValueError,
     "left is 8200 x 8200 pixels, larger than this program takes."),
]


@pytest.mark.parametrize("left, error, message", REFUSED)
def test_refused_pictures(left, error, message):
    with pytest.raises(error, match="^" + re.escape(message)):
        stereo_disparity.compute(left, np.zeros((4, 4), np.uint8))


def test_right_picture_is_named_in_its_refusal():
    with pytest.raises(TypeError, match="^right must be a numpy uint8 array"):
        stereo_disparity.compute(np.zeros((4, 4), np.uint8), np.zeros((4, 4), np.float64))


@pytest.mark.parametrize("name", ["picture.png", "picture.bmp", "picture.anything"])
@pytest.mark.parametrize("grey", [False, True])
def test_pictures_written_read_back_the_same(tmp_path, name, grey):
    rng = np.random.default_rng(3)
    picture = rng.integers(0, 256, (37, 53, 3), dtype=np.uint8)
    if grey:
        picture = picture[:, :, 0]
    stereo_disparity.write_picture(tmp_path / name, picture[:, ::-1])
    back = stereo_disparity.read_picture(tmp_path / name)
    expected = picture[:, ::-1] if not grey else np.repeat(picture[:, ::-1, None], 3, axis=2)
    np.testing.assert_array_equal(back, expected)


def test_unaligned_disparities_are_read_exactly(tmp_path):
    values = np.arange(12, dtype=np.float32) / 7
    buffer = bytearray(1 + values.nbytes)
    buffer[1:] = values.tobytes()
    unaligned = np.frombuffer(buffer, dtype=np.float32, offset=1).reshape(3, 4)
    assert not unaligned.flags.aligned
    stereo_disparity.write_pfm(tmp_path / "d.pfm", unaligned)
    assert stereo_disparity.read_pfm(tmp_path / "d.pfm").tobytes() == values.tobytes()
