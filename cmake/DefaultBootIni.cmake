# Places a boot.ini for the embedded database unless one exists, so a first start needs no set-up.
if(NOT EXISTS "${TARGET}")
  file(WRITE "${TARGET}" "[EMS]\nserver=(local)\ndatabase=pharmacy\nyh=\nmm=\n")
  file(CHMOD "${TARGET}" PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
