#!/usr/bin/env bash
# Installs every Debian package that the build, the program, the tests and the
# benchmarks need. Safe to run again: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt 6: widgets, printing, SQL drivers, network, SVG, PDF, serial ports
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev qt6-serialport-dev
  libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-ibase libqt6sql6-odbc
  qt6-translations-l10n qt6-qpa-plugins
  # libraries called directly
  libpugixml-dev zlib1g-dev libcups2-dev
  # workbooks of the data imports and exports: minizip opens ".xlsx" packages
  # (QuaZip's own minizip clashes with the one libxlsxwriter uses),
  # libxlsxwriter writes ".xlsx"
  libminizip-dev libxlsxwriter-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libzxing-dev zbar-tools libzint-dev
  # outside judges of the "PDF" printer's files: pdftotext and pdftoppm
  # (poppler), and Ghostscript's drawing of the same pages
  poppler-utils ghostscript
  # serial scanner tests and benchmark: pairs of pseudo-terminals joined by socat
  socat
  # our workbooks read back by independent readers in the tests; sqlite3's
  # ".import" and openpyxl are the peers of the import benchmark
  python3-openpyxl python3-xlrd sqlite3
  # servers and drivers of the external SQL source tests: MariaDB on loopback,
  # FreeTDS registered with unixODBC for the SQL Server connection, Firebird's
  # embedded engine and isql-fb (no Firebird server is started)
  mariadb-server mariadb-client unixodbc tdsodbc firebird3.0-server-core firebird3.0-utils
  # a private CUPS server with cups-pdf queues for printing through a real queue
  # (Debian ships the cups-pdf backend as printer-driver-cups-pdf)
  cups cups-client printer-driver-cups-pdf
  # the ZPL label-printer queue of the print tests: CUPS's Zebra ZPL driver
  # (sample.drv in cups-common; its filter rastertolabel is in cups) and the
  # filters that turn a PDF job into its raster (pdftopdf, gstoraster)
  cups-common cups-filters
  # the per-user ".mpt" association: MIME database, desktop-entry cache, xdg-mime
  shared-mime-info desktop-file-utils xdg-utils
  # window tests on a real X server: Xvfb, xdotool, screenshots
  xvfb xauth xdotool imagemagick
  # a window manager on that server (frame_e2e): frames and title bars of
  # the windows must stay on the screen, and only a real one draws them
  openbox x11-utils
  # fonts the labels and tests rely on
  fonts-liberation fonts-noto-cjk fonts-dejavu-core
  # not installed here: tests/tools/gen_image_store, run by hand to remake the
  # image store's pictures (kept in resources/ImageStore), needs fonts-symbola,
  # openclipart-svg and potrace
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -y
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
echo "install-deps: all packages present"
