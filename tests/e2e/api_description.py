"""Checks real answers against docs/openapi.yaml.

The harness passes every answer that a test gets through `check`: an answer of a described route
must have one of the statuses described for it, and a body of the described type and form.
"""

import json
import pathlib
import re

import jsonschema
import yaml

DOCUMENT = pathlib.Path(__file__).resolve().parents[2] / "docs/openapi.yaml"
_METHODS = ("get", "put", "post", "delete", "patch")
# The server's own answers, given before any route: a body or a header that is too large.
_SERVER_LIMITS = (413, 431)


def _load():
    document = yaml.safe_load(DOCUMENT.read_text())
    # The schemas refer to each other as the document lays them out; a schema of its own has them
    # under "$defs".
    text = json.dumps(document).replace('"#/components/schemas/', '"#/$defs/')
    document = json.loads(text)
    definitions = document["components"]["schemas"]
    routes = []
    for path, operations in document["paths"].items():
        pattern = re.escape(path).replace(r"\{", "{").replace(r"\}", "}")
        pattern = re.sub(r"{\w+}", "[^/]*", pattern)
        templated = "{" in path
        routes.append((templated, re.compile(pattern + "/?"), path, operations))
    # Literal paths take precedence over templates, as "activities/current" over "activities/{id}".
    routes.sort(key=lambda route: route[0])
    return document, definitions, routes


_DOCUMENT, _DEFINITIONS, _ROUTES = _load()


def _resolve(node):
    while "$ref" in node:
        name = node["$ref"].removeprefix("#/components/responses/")
        node = _DOCUMENT["components"]["responses"][name]
    return node


def find_operation(method, target):
    """The path of the document and the operation that describe a request, or (None, None)."""
    path = target.split("?", 1)[0]
    for _, pattern, described, operations in _ROUTES:
        if pattern.fullmatch(path):
            return described, operations.get(method.lower())
    return None, None


def _validate(schema, value, where):
    try:
        jsonschema.Draft202012Validator({"$defs": _DEFINITIONS, **schema}).validate(value)
    except jsonschema.ValidationError as error:
        raise AssertionError(f"{where}: the body does not fit the description: {error.message}\n"
                             f"at {list(error.absolute_path)}\n{value!r}") from None


def check(method, target, status, content_type, text):
    """Raises AssertionError when the answer contradicts the description of its route."""
    described, operation = find_operation(method, target)
    if described is None or method.lower() not in _METHODS:
        return
    where = f"{method} {target} answered {status}"
    if operation is None:
        # The server's own answer for a method that no route takes.
        assert status == 404, f"{where}, but the route has no such method"
        return
    if status in _SERVER_LIMITS:
        return
    responses = operation["responses"]
    response = responses.get(str(status)) or responses.get("default")
    if response is None:
        if status == 404 and not text:
            return  # A route that is not registered in this mode.
        raise AssertionError(f"{where}, which the description does not list:\n{text}")
    response = _resolve(response)
    content = response.get("content")
    if not content:
        assert not text, f"{where} with a body, which the description does not give:\n{text}"
        return
    # The access checks answer without any header.
    media = (content_type or "text/plain").split(";")[0].strip()
    if not text and not content_type and response.get("x-empty"):
        return
    if media not in content:
        raise AssertionError(f"{where} as {media!r}, but the description gives {list(content)}")
    schema = content[media].get("schema", {})
    _validate(schema, json.loads(text) if media == "application/json" else text, where)


def described_operations():
    """(method, path) of every operation in the description."""
    return [(method.upper(), path) for _, _, path, operations in _ROUTES
            for method in operations if method in _METHODS]
