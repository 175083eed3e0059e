"""Builds the stereo_disparity module with the project's own CMake build.

The version comes from CMakeLists.txt; the module is built for the
interpreter that runs this, and its type stub is shipped as the
stereo_disparity-stubs package, where type checkers look.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent
# Everything the build makes stays in one folder beside the sources.
WORK = SOURCE / "build-wheel"


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\w+ VERSION ([0-9.]+)", text).group(1)


class CMakeModule(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class BuildWithCMake(build_ext):
    def build_extension(self, ext):
        build = WORK / "cmake"
        configure = [
            "cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython3_EXECUTABLE={sys.executable}", "-DBUILD_TESTING=OFF",
            "-DSDM_WITH_GUI=OFF", "-DSDM_WITH_BENCH=OFF", "-DSDM_WITH_COMMAND=OFF",
            "-DSDM_REQUIRE_PYTHON=ON",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "stereo_disparity",
                        "--parallel", jobs], check=True)
        built = next((build / "python").glob("stereo_disparity*.so"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        stubs = Path(self.build_lib) / "stereo_disparity-stubs"
        stubs.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(SOURCE / "python" / "stereo_disparity.pyi", stubs / "__init__.pyi")


WORK.mkdir(exist_ok=True)
setup(
    version=project_version(),
    # Nothing but the module and its stub: the folders beside this file are not packages.
    packages=[],
    py_modules=[],
    ext_modules=[CMakeModule("stereo_disparity")],
    cmdclass={"build_ext": BuildWithCMake},
    options={"build": {"build_base": str(WORK / "setuptools")},
             "egg_info": {"egg_base": str(WORK)}},
    zip_safe=False,
)
