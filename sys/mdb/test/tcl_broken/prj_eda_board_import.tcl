# A project script that fails while it is sourced.
error "broken project script"
