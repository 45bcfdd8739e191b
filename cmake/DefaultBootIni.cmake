# Places a boot.ini for the embedded database unless one exists, so a first start needs no set-up.
# The first user "admin" gets a password made here, at random; it stands in the file (key
# adminpw) until the first login has created the user.
if(NOT EXISTS "${TARGET}")
  string(RANDOM LENGTH 10 ALPHABET "abcdefghijkmnpqrstuvwxyz23456789" password)
  file(WRITE "${TARGET}" "[EMS]\nserver=(local)\ndatabase=pharmacy\nyh=\nmm=\nadminpw=${password}\n")
  file(CHMOD "${TARGET}" PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
