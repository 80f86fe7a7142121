# SPDX-License-Identifier: MIT
# Settings per generator: the Debian package installs under /usr; the source package holds
# the source tree as it is.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
