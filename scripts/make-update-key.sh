#!/usr/bin/env bash
# Makes an Ed25519 key pair for signing client updates:
#   NAME.pem  the private key (PEM), for "kobu-sync-server publish-update --key NAME.pem";
#             keep it secret and off the server if you can
#   NAME.pub  the public key (Base64 of its 32 bytes): the client's update key
#             (KOBU_UPDATE_PUBLIC_KEY when building, or /updatekey= and
#             KOBU_UPDATE_PUBLIC_KEY when running)
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 NAME" >&2
    exit 2
fi
name="$1"
if [ -e "$name.pem" ] || [ -e "$name.pub" ]; then
    echo "$name.pem or $name.pub exists already; not overwritten" >&2
    exit 1
fi
(umask 077 && openssl genpkey -algorithm ed25519 -out "$name.pem")
openssl pkey -in "$name.pem" -pubout -outform DER | tail -c 32 | base64 >"$name.pub"
echo "private key: $name.pem"
echo "public key:  $(cat "$name.pub")"
