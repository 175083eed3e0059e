"""Block-matching disparity maps of stereo pairs held in numpy arrays.

The same engine and the same numbers as the disparity-map command: compute()
gives, for the same pixels and settings, exactly the values that
disparity-map writes with --pfm, --blocks and -o.
"""

from os import PathLike
from typing import TypedDict, Union

import numpy as np
import numpy.typing as npt

__version__: str

Pixels = Union[int, float]
Path = Union[str, PathLike[str]]

class Result:
    """What compute() gives for one pair."""

    @property
    def disparity(self) -> npt.NDArray[np.float32]:
        """float32 H x W: disparity of every pixel in pixels, positive when the
        match lies to the left, inf where no candidate was accepted."""
    @property
    def blocks(self) -> npt.NDArray[np.void]:
        """Structured array, one record per block in grid order: x, y
        (top-left corner), disparity (logical units), accepted."""
    @property
    def map(self) -> npt.NDArray[np.uint8]:
        """uint8 H x W x 3 RGB: the colour-coded map as the window paints it
        (a dense map: its colour view over its own range)."""
    @property
    def confidence(self) -> npt.NDArray[np.float32] | None:
        """float32 H x W of a dense map, 0 ... 1; None for a block map."""

class DenseMatcher:
    """A disparity for every pixel of the left picture, as disparity-map --dense."""

    min_disparity: int
    num_disparities: int
    block_width: int
    block_height: int
    lr_check: int | None
    uniqueness: int
    subpixel: bool
    fill: bool
    median: int
    def __init__(self, *, min_disparity: int = 0, num_disparities: int = 64,
                 block_size: int = 9, block_width: int | None = None,
                 block_height: int | None = None, lr_check: Pixels | None = None,
                 uniqueness: int = 0, subpixel: bool = False, fill: bool = False,
                 median: int = 0) -> None: ...
    def compute(self, left: npt.ArrayLike, right: npt.ArrayLike, *,
                threads: int = 0) -> Result: ...

class Score:
    """The figures disparity-map --truth prints; str() gives its lines."""

    @property
    def threshold(self) -> float: ...
    @property
    def pixels_scored(self) -> int: ...
    @property
    def bad_pixels(self) -> int: ...
    @property
    def no_estimate(self) -> int: ...
    @property
    def bad_share(self) -> float | None:
        """bad_pixels / pixels_scored, None when no pixel was scored."""
    @property
    def mean_absolute_error(self) -> float | None:
        """Mean absolute error in pixels of the pixels with an estimate."""

class Scene(TypedDict):
    """The files of a Middlebury scene folder, as read_scene() gives them."""

    name: str
    left: str
    right: str
    calibration: str
    truth: str | None
    mask: str | None
    ndisp: int | None

class Settings(TypedDict):
    block_width: int
    block_height: int
    h_deviation: int
    v_deviation: int

def compute(
    left: npt.NDArray[np.uint8],
    right: npt.NDArray[np.uint8],
    *,
    block_width: Pixels = 12,
    block_height: Pixels = 12,
    h_deviation: Pixels = 18,
    v_deviation: Pixels = 1,
    units_per_pixel: int = 15,
    threads: int = 0,
    no_work_limit: bool = False,
) -> Result:
    """Computes the disparity map of a stereo pair.

    left, right: uint8 H x W x 3 (RGB) or H x W (grey), any strides.
    The four settings are pixels, converted to logical units as the window's
    fields and disparity-map convert them (ValueError with the same reason
    for what they refuse). units_per_pixel: 1 to 1440. threads: 0 for every
    core. Settings that compare more than 2e12 sample pairs (blocks x
    candidates x samples of a block) raise ValueError, as disparity-map
    refuses them, unless no_work_limit is True. Other Python threads run
    during the computation.
    """

def convert_settings(
    *,
    block_width: Pixels = 12,
    block_height: Pixels = 12,
    h_deviation: Pixels = 18,
    v_deviation: Pixels = 1,
    units_per_pixel: int = 15,
) -> Settings:
    """The four settings in logical units, as compute() takes them."""

def read_picture(path: Path) -> npt.NDArray[np.uint8]:
    """Reads a BMP, JPEG, GIF or PNG file as uint8 H x W x 3 RGB (OSError when it cannot)."""

def write_picture(path: Path, picture: npt.NDArray[np.uint8]) -> None:
    """Writes PNG for a .png path, else BMP; whole or not at all (OSError when it cannot)."""

def read_pfm(path: Path) -> npt.NDArray[np.float32]:
    """Reads a greyscale PFM as float32 H x W, top row first (OSError when it cannot)."""

def write_pfm(path: Path, disparity: npt.NDArray[np.float32]) -> None:
    """Writes float32 H x W as disparity-map --pfm does; whole or not at all."""

def score(
    disparity: npt.NDArray[np.float32],
    truth: npt.NDArray[np.float32],
    threshold: float = 2.0,
    mask: npt.NDArray[np.bool_] | None = None,
) -> Score:
    """Scores disparities against a ground truth of the same size, as disparity-map --truth."""

def read_mask(path: Path) -> npt.NDArray[np.uint8]:
    """Reads a Middlebury mask (8-bit grey PNG) as uint8 H x W: 255 non-occluded,
    128 occluded, 0 without a truth (OSError when it cannot, or for other values)."""

def read_scene(path: Path) -> Scene:
    """The files of a scene folder as disparity-map --middlebury reads it.

    left (im0.png), right (im1.png) and calibration (calib.txt) are paths
    whether or not the files exist; truth (disp0GT.pfm, else disp0.pfm) and
    mask (mask0nocc.png) are None when absent; ndisp is calib.txt's, None
    when it cannot be read. OSError when the path is not a folder.
    """
