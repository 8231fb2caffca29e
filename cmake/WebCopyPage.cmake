# Copies every file of the page folder FROM (if there is one) into TO.
if(EXISTS "${FROM}")
  file(COPY "${FROM}/" DESTINATION "${TO}")
endif()
